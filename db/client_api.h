#pragma once

#include <QString>

#include <ibase.h>

namespace db {

// The entry points of the Firebird client library that this layer calls,
// resolved from a library loaded by name at run time, and what the layer
// makes of the client from what it has and says.
// isc_interprete is the only way to the message text in clients older than
// fb_interpret; Firebird's header marks it deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
struct ClientApi {
#define DB_CLIENT_ENTRY(name, need) decltype(&::name) name = nullptr;
#include "db/client_entries.inc"
#undef DB_CLIENT_ENTRY
    // A client of Firebird 3 or later (client_traits.h): it takes the
    // attachment's texts as UTF-8.
    bool takesUtf8Parameters = false;
};
#pragma GCC diagnostic pop

// Loads the library on first use and resolves every entry point; later calls
// with the same name return the same table. Throws DatabaseError with
// "Can't load library %s " when the library cannot be loaded, and with
// "System Error.  Code: %d." and the system's text when a required entry is
// missing.
const ClientApi &loadClientApi(const QString &libraryName);

}  // namespace db
