/*
 * Loads a client library by name and fills a table of its entry points, one table per name for the
 * whole process. loadClientApi looks the name up under a lock and calls resolve only when it is
 * new; resolve either fills every entry or throws.
 */
#include "db/client_api.h"

#include "db/database_error.h"
#include "platform/dynamic_library.h"
#include "platform/os.h"

#include <map>
#include <memory>
#include <mutex>

namespace db {

namespace {

std::unique_ptr<ClientApi> resolve(const QString &libraryName)
{
    platform::DynamicLibrary::LoadFailure failure;
    const platform::DynamicLibrary *library = platform::DynamicLibrary::load(libraryName, &failure);
    if (!library) {
        QString text = QStringLiteral("Can't load library %1 ").arg(libraryName);
        if (!failure.wrongArchitecture.isEmpty())
            text += u'\n' + failure.wrongArchitecture;
        if (!failure.reason.isEmpty())
            text += u'\n' + failure.reason;
        throw DatabaseError(text);
    }

    auto api = std::make_unique<ClientApi>();
    platform::DynamicLibrary::SymbolError error;
    auto bind = [&](auto &entry, const char *name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(library->symbol(name, &error));
        if (!entry)
            throw DatabaseError(QStringLiteral("System Error.  Code: %1.\n%2").arg(error.code).arg(error.text));
    };
// The included list expands to one bind call per entry, so the struct and this loop over names
// cannot drift apart.
#define DB_CLIENT_ENTRY(name) bind(api->name, #name);
#include "db/client_entries.inc"
#undef DB_CLIENT_ENTRY
    return api;
}

}  // namespace

const ClientApi &loadClientApi(const QString &libraryName)
{
    static std::mutex mutex;
    static auto *apis = new std::map<QString, std::unique_ptr<ClientApi>>;  // lives as long as the libraries
    std::lock_guard lock(mutex);
    platform::useUtf8ForFileNames();
    auto it = apis->find(libraryName);
    // resolve runs before emplace, so when it throws nothing is stored and the next call tries
    // again.
    if (it == apis->end())
        it = apis->emplace(libraryName, resolve(libraryName)).first;
    // Tables are not erased or replaced, so the reference stays valid after the lock is released.
    return *it->second;
}

}  // namespace db
