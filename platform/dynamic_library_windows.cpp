#include "platform/dynamic_library.h"

#include "platform/os.h"
#include "platform/system_message_windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QSettings>

#include <windows.h>

#include <map>
#include <mutex>

namespace platform {

namespace {

// The Firebird installation's folder, as its installer records it, in the
// registry's view of the program's own width: the other width's Firebird has
// a client that this program cannot load.
QString registeredFirebirdFolder()
{
#if defined(_WIN64)
    constexpr QSettings::Format kOwnView = QSettings::Registry64Format;
#else
    constexpr QSettings::Format kOwnView = QSettings::Registry32Format;
#endif
    const QSettings instances(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Firebird Project\\Firebird Server\\Instances"), kOwnView);
    return QDir::fromNativeSeparators(instances.value(QStringLiteral("DefaultInstance")).toString());
}

// One place to load a library from, and how: a full path with its own
// folder first for the libraries it needs in turn, or a bare name from the
// system's folder only.
struct Candidate {
    QString path;
    DWORD flags;
};

// Where a library asked for by name is looked for, in order: beside the
// program, in the suite's folder (where the suite keeps its gds32.dll, or a
// client under Firebird's own name, fbclient.dll), then
// the client of the Firebird installation the registry names, then the
// system's folder. Never the working folder or PATH: a DLL that anyone put
// there would run inside the program.
QList<Candidate> candidatesFor(const QString &fileName)
{
    // Its own folder and the system's for what it needs in turn (an embedded
    // engine's libraries beside a gds32.dll), not the program's: the client
    // is no one else's than the suite's.
    constexpr DWORD kFromItsFolder = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    if (fileName.contains(u'/') || fileName.contains(u'\\'))
        return {{fileName, kFromItsFolder}};
    QList<Candidate> candidates{{executableFolder() + fileName, kFromItsFolder},
                                {executableFolder() + QStringLiteral("fbclient.dll"), kFromItsFolder}};
    const QString firebird = registeredFirebirdFolder();
    if (!firebird.isEmpty()) {
        candidates.append({QDir(firebird).filePath(QStringLiteral("fbclient.dll")), kFromItsFolder});
        candidates.append({QDir(firebird).filePath(QStringLiteral("bin/fbclient.dll")), kFromItsFolder});
    }
    candidates.append({QStringLiteral("fbclient.dll"), LOAD_LIBRARY_SEARCH_SYSTEM32});
    candidates.append({fileName, LOAD_LIBRARY_SEARCH_SYSTEM32});
    // Asked for by that name, it is already among them.
    QSet<QString> seen;
    candidates.removeIf([&seen](const Candidate &candidate) {
        const QString key = candidate.path.toLower();
        if (seen.contains(key))
            return true;
        seen.insert(key);
        return false;
    });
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
    const quint32 offset = quint32(quint8(dos[60])) | quint32(quint8(dos[61])) << 8 | quint32(quint8(dos[62])) << 16 |
                           quint32(quint8(dos[63])) << 24;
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
    case IMAGE_FILE_MACHINE_I386: return QStringLiteral("32-bitars");
    case IMAGE_FILE_MACHINE_AMD64: return QStringLiteral("64-bitars");
    default: return QStringLiteral("annan arkitekturs");
    }
}

// The library beside the program belongs to the suite, and every program of
// the suite needs it as it is: the advice is the program of the library's
// width, never another library.
QString wrongArchitectureText(const QString &nativePath, unsigned machine)
{
    QString text = QStringLiteral("%1 är ett %2 bibliotek, men programmet är %3.")
                       .arg(nativePath, bitsOf(machine), bitsOf(kOwnMachine));
    if (machine == IMAGE_FILE_MACHINE_I386 || machine == IMAGE_FILE_MACHINE_AMD64) {
        text += QStringLiteral(
                    " Installera %1 Datumkontroll i den här mappen (installationsprogrammet väljer "
                    "det själv efter mappens gds32.dll), och låt biblioteket vara som det är: "
                    "programmen i mappen behöver det.")
                    .arg(machine == IMAGE_FILE_MACHINE_I386 ? QStringLiteral("32-bitarsversionen av")
                                                            : QStringLiteral("64-bitarsversionen av"));
    }
    return text;
}

// "C:\Tovek\gds32.dll: gds32.dll is not a valid Win32 application (193)":
// the file, the system's reason about it and the code.
QString loadFailureText(const QString &nativePath, DWORD code)
{
    const QString fileName = nativePath.mid(nativePath.lastIndexOf(u'\\') + 1);
    QString reason = QString::fromStdWString(systemMessage(code, fileName.toStdWString()));
    if (reason.isEmpty())
        reason = QStringLiteral("Unknown error");
    return nativePath + QStringLiteral(": ") + reason + QStringLiteral(" (") + QString::number(code) + u')';
}

}  // namespace

DynamicLibrary *DynamicLibrary::load(const QString &fileName, LoadFailure *failure)
{
    static std::mutex mutex;
    static auto *loaded = new std::map<QString, DynamicLibrary *>;  // never freed: see class comment
    std::lock_guard lock(mutex);
    if (auto it = loaded->find(fileName); it != loaded->end())
        return it->second;
    for (const Candidate &candidate : candidatesFor(fileName)) {
        const bool fullPath = QDir::isAbsolutePath(candidate.path);
        if (fullPath && !QFileInfo::exists(candidate.path))
            continue;
        const QString native = QDir::toNativeSeparators(candidate.path);
        HMODULE handle = LoadLibraryExW(reinterpret_cast<const wchar_t *>(native.utf16()), nullptr, candidate.flags);
        if (handle) {
            auto *library = new DynamicLibrary(handle);
            loaded->emplace(fileName, library);
            return library;
        }
        const DWORD code = GetLastError();
        if (!failure || !fullPath)
            continue;
        // The first file that is there but would not load tells why: the
        // later candidates are only fallbacks.
        const unsigned machine = machineOf(candidate.path);
        if (machine != 0 && machine != kOwnMachine) {
            if (failure->wrongArchitecture.isEmpty() && failure->reason.isEmpty())
                failure->wrongArchitecture = wrongArchitectureText(native, machine);
        } else if (failure->reason.isEmpty() && failure->wrongArchitecture.isEmpty()) {
            failure->reason = loadFailureText(native, code);
        }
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
