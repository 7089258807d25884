#include "platform/dynamic_library.h"

#include <QFile>

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace platform {

namespace {
// POSIX reports a missing symbol with text only; this is the code the other
// supported system gives for the same failure (procedure not found), so the
// message has one form everywhere.
constexpr int kSymbolNotFound = 127;
}  // namespace

DynamicLibrary *DynamicLibrary::load(const QString &fileName, LoadFailure *)
{
    static std::mutex mutex;
    static auto *loaded = new std::map<QString, DynamicLibrary *>;  // never freed: see class comment
    std::lock_guard lock(mutex);
    if (auto it = loaded->find(fileName); it != loaded->end())
        return it->second;
    void *handle = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto *library = new DynamicLibrary(handle);
    loaded->emplace(fileName, library);
    return library;
}

void *DynamicLibrary::symbol(const char *name, SymbolError *error) const
{
    dlerror();
    void *address = dlsym(handle_, name);
    if (!address && error) {
        const char *text = dlerror();
        error->code = kSymbolNotFound;
        error->text = QString::fromLocal8Bit(text ? text : name);
    }
    return address;
}

}  // namespace platform
