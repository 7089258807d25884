#pragma once

#include <QString>

#include <ibase.h>

namespace db {

// The entry points of the Firebird client library that this layer calls,
// resolved from a library loaded by name at run time.
struct ClientApi {
#define DB_CLIENT_ENTRY(name) decltype(&::name) name = nullptr;
#include "db/client_entries.inc"
#undef DB_CLIENT_ENTRY
};

// Loads the library on first use and resolves every entry point; later calls
// with the same name return the same table. Throws DatabaseError with
// "Can't load library %s " when the library cannot be loaded, and with
// "System Error.  Code: %d." and the system's text when an entry is missing.
const ClientApi &loadClientApi(const QString &libraryName);

}  // namespace db
