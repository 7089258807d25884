#include "platform/dynamic_library.h"

#include "platform/os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <windows.h>

#include <map>
#include <mutex>

namespace platform {

namespace {

// The Firebird installation's folder, as its installer records it.
QString registeredFirebirdFolder()
{
    for (const char *key : {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Firebird Project\\Firebird Server\\Instances",
                            "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Firebird Project\\Firebird Server\\Instances"}) {
        const QSettings instances(QString::fromLatin1(key), QSettings::NativeFormat);
        const QString folder = instances.value(QStringLiteral("DefaultInstance")).toString();
        if (!folder.isEmpty())
            return QDir::fromNativeSeparators(folder);
    }
    return QString();
}

// Where a library asked for by name is looked for, in order: beside the
// program (where the suite keeps its gds32.dll), then the client of the
// Firebird installation the registry names, then the system's search path.
QStringList candidatesFor(const QString &fileName)
{
    if (fileName.contains(u'/') || fileName.contains(u'\\'))
        return {fileName};
    QStringList candidates{executableFolder() + fileName};
    const QString firebird = registeredFirebirdFolder();
    if (!firebird.isEmpty()) {
        candidates << QDir(firebird).filePath(QStringLiteral("fbclient.dll"))
                   << QDir(firebird).filePath(QStringLiteral("bin/fbclient.dll"));
    }
    candidates << QStringLiteral("fbclient.dll") << fileName;
    candidates.removeDuplicates();
    return candidates;
}

// The machine a Windows executable file is built for (its PE header), or 0
// when the file is none.
unsigned machineOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray dos = file.read(64);
    if (dos.size() < 64 || !dos.startsWith("MZ"))
        return 0;
    const quint32 offset = quint32(quint8(dos[60])) | quint32(quint8(dos[61])) << 8 |
                           quint32(quint8(dos[62])) << 16 | quint32(quint8(dos[63])) << 24;
    if (!file.seek(offset))
        return 0;
    const QByteArray header = file.read(6);
    if (header.size() < 6 || !header.startsWith(QByteArrayLiteral("PE\0\0")))
        return 0;
    return unsigned(quint8(header[4])) | unsigned(quint8(header[5])) << 8;
}

#if defined(_WIN64)
constexpr unsigned kOwnMachine = IMAGE_FILE_MACHINE_AMD64;
#else
constexpr unsigned kOwnMachine = IMAGE_FILE_MACHINE_I386;
#endif

QString bitsOf(unsigned machine)
{
    switch (machine) {
    case IMAGE_FILE_MACHINE_I386:
        return QStringLiteral("32-bitars");
    case IMAGE_FILE_MACHINE_AMD64:
        return QStringLiteral("64-bitars");
    default:
        return QStringLiteral("annan arkitekturs");
    }
}

}  // namespace

DynamicLibrary *DynamicLibrary::load(const QString &fileName, LoadFailure *failure)
{
    static std::mutex mutex;
    static auto *loaded = new std::map<QString, DynamicLibrary *>;  // never freed: see class comment
    std::lock_guard lock(mutex);
    if (auto it = loaded->find(fileName); it != loaded->end())
        return it->second;
    for (const QString &candidate : candidatesFor(fileName)) {
        const QString native = QDir::toNativeSeparators(candidate);
        // A full path: its own folder first for the libraries it needs in turn.
        const DWORD flags = QDir::isAbsolutePath(candidate)
                                ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                                : 0;
        if (QDir::isAbsolutePath(candidate) && !QFileInfo::exists(candidate))
            continue;
        HMODULE handle = LoadLibraryExW(reinterpret_cast<const wchar_t *>(native.utf16()), nullptr, flags);
        if (!handle) {
            const unsigned machine = QDir::isAbsolutePath(candidate) ? machineOf(candidate) : 0;
            if (failure && machine != 0 && machine != kOwnMachine && failure->wrongArchitecture.isEmpty()) {
                failure->wrongArchitecture =
                    QStringLiteral("%1 är ett %2 bibliotek, men programmet är %3. Installera Firebirds "
                                   "klient för %3 program (fbclient.dll), eller lägg dess gds32.dll "
                                   "i programmets mapp.")
                        .arg(native, bitsOf(machine), bitsOf(kOwnMachine));
            }
            continue;
        }
        auto *library = new DynamicLibrary(handle);
        loaded->emplace(fileName, library);
        return library;
    }
    return nullptr;
}

void *DynamicLibrary::symbol(const char *name, SymbolError *error) const
{
    void *address = reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle_), name));
    if (!address && error) {
        const DWORD code = GetLastError();
        error->code = int(code);
        error->text = systemErrorText(int(code));
    }
    return address;
}

}  // namespace platform
