#pragma once

#include <QByteArray>
#include <QStringList>

namespace db {

// Builds the attachment parameter block from "name=value" entries: each entry
// trimmed, empty ones skipped, names matched without regard to case with the
// "isc_dpb_" prefix optional, "name=" giving an empty value. An unknown name
// or a value the block cannot carry is a DatabaseError naming the parameter
// (never its value, which may be a password).
QByteArray buildAttachmentParameters(const QStringList &entries);

// Builds the transaction parameter block from words such as "read",
// "read_committed", "rec_version", "nowait" ("isc_tpb_" optional).
QByteArray buildTransactionParameters(const QStringList &entries);

}  // namespace db
