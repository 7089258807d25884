/*
 * Turns a client library's name into a table of its entry points, built once per name and shared
 * by the whole process. A request takes the lock and looks in the map; on a miss the library is
 * loaded, its symbols are bound, and its signs decide how texts are to be encoded. A table enters
 * the map only when complete.
 */
#include "db/client_api.h"

#include "db/client_traits.h"
#include "db/database_error.h"
#include "platform/dynamic_library.h"
#include "platform/os.h"

#include <map>
#include <memory>
#include <mutex>

namespace db {

namespace {

enum class Need { Required, Optional };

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
    auto bind = [&](auto &entry, const char *name, Need need) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(library->symbol(name, &error));
        // A missing optional entry stays null, so callers test it before the call, as
        // Connection::cancelOperation does.
        if (!entry && need == Need::Required)
            throw DatabaseError(QStringLiteral("System Error.  Code: %1.\n%2").arg(error.code).arg(error.text));
    };
// The list that declares ClientApi's members also binds them, so an entry added there needs no
// change here.
#define DB_CLIENT_ENTRY(name, need) bind(api->name, #name, Need::need);
#include "db/client_entries.inc"
#undef DB_CLIENT_ENTRY

    ClientSigns signs;
    signs.hasInterpret = api->fb_interpret != nullptr;
    signs.hasCancel = api->fb_cancel_operation != nullptr;
    // Only its presence counts here; the null error argument asks for no details.
    signs.hasMasterInterface = library->symbol("fb_get_master_interface", nullptr) != nullptr;
    if (api->isc_get_client_version) {
        // The client copies its text without knowing the buffer's size; a
        // few dozen characters in every version.
        char version[1024] = {};
        api->isc_get_client_version(version);
        version[sizeof version - 1] = 0;
        signs.versionText = QString::fromLatin1(version);
    }
    api->takesUtf8Parameters = takesUtf8Parameters(signs);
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
    if (it == apis->end())
        it = apis->emplace(libraryName, resolve(libraryName)).first;
    return *it->second;
}

}  // namespace db
