#pragma once

#include <QByteArray>
#include <QStringList>

namespace db {

// Builds the attachment parameter block from "name=value" entries: each entry
// trimmed, empty ones skipped, names matched without regard to case with the
// "isc_dpb_" prefix optional, "name=" giving an empty value. An unknown name
// or a value the block cannot carry is a DatabaseError naming the parameter
// (never its value, which may be a password).
//
// Text values go as encode makes them (at most 255 bytes): UTF-8 by default,
// for a client of Firebird 3 or later, to which the connection adds
// isc_dpb_utf8_filename, the flag that tells the client that every string of
// the block is UTF-8, the user name and the password as well as the file
// name. Text in the system's code page (the ANSI code page on Windows) would
// reach the server as other characters there, and a password with "å" would
// be a wrong one. Older clients take the system's bytes, and get them
// (platform/client_text.h).
using TextEncoder = QByteArray (*)(const QString &text);
QByteArray utf8Text(const QString &text);
QByteArray buildAttachmentParameters(const QStringList &entries, TextEncoder encode = &utf8Text);

// Builds the transaction parameter block from words such as "read",
// "read_committed", "rec_version", "nowait" ("isc_tpb_" optional).
QByteArray buildTransactionParameters(const QStringList &entries);

}  // namespace db
