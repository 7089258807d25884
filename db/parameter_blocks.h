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
// Text values go as UTF-8 (at most 255 bytes of it), on every system: the
// connection adds isc_dpb_utf8_filename to the block, and that flag tells the
// client that every string of the block is UTF-8, the user name and the
// password as well as the file name. Text in the system's code page (the
// ANSI code page on Windows) would reach the server as other characters, and
// a password with "å" would be a wrong one.
QByteArray buildAttachmentParameters(const QStringList &entries);

// Builds the transaction parameter block from words such as "read",
// "read_committed", "rec_version", "nowait" ("isc_tpb_" optional).
QByteArray buildTransactionParameters(const QStringList &entries);

}  // namespace db
