#include "platform/os.h"

#include "platform/application_title.h"
#include "platform/system_message_windows.h"
#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <windows.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace platform {

QString defaultClientLibraryName()
{
    return QStringLiteral("gds32.dll");
}

// GetModuleFileNameW truncates silently when the buffer is short; it grows
// until the whole path fits.
QString executableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return QString();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    QString folder = QDir::fromNativeSeparators(QString::fromStdWString(path));
    folder.truncate(folder.lastIndexOf(u'/') + 1);
    return folder;
}

// Windows has no man: the manual page comes as text in the program's own
// folder beside the suite's (packaging/windows/install.cmake).
QString manualReference()
{
    return QDir::toNativeSeparators(executableFolder() + QStringLiteral("datumkontroll/manual.txt"));
}

// The system virtualizes its own protected folders (Program Files, the
// Windows folder), which lie on the system's drive: the copy's path is the
// file's without its drive, below the user's VirtualStore.
QString fileAsTheSuiteReadsIt(const QString &path)
{
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length < 2 || length >= MAX_PATH)
        return path;
    const QString drive = QString::fromWCharArray(windows, 2);
    if (!native.startsWith(drive + u'\\', Qt::CaseInsensitive))
        return path;
    wchar_t *local = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local) != S_OK) {
        CoTaskMemFree(local);
        return path;
    }
    const QString copy = QString::fromWCharArray(local) + QStringLiteral("\\VirtualStore") + native.mid(2);
    CoTaskMemFree(local);
    return QFileInfo(copy).isFile() ? QDir::fromNativeSeparators(copy) : path;
}

// A text with inserts ("%1 is not a valid Win32 application") has them
// left out: nothing here knows the file it would name.
QString systemErrorText(int code)
{
    const std::wstring text = systemMessage(DWORD(code));
    return text.empty() ? QStringLiteral("Unknown error %1").arg(code) : QString::fromStdWString(text);
}

// The C run-time's own numbering and texts, which FormatMessage knows nothing
// of: its code 2 is "The system cannot find the file specified".
QString errnoText(int error)
{
    QString text = QString::fromLocal8Bit(std::strerror(error));
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1).isSpace() || text.at(end - 1) == u'.'))
        --end;
    text.truncate(end);
    return text;
}

// The client library writes its messages in the ANSI code page, which is
// what Qt's local 8-bit encoding is on this system.
QString fromClientEncoding(const QByteArray &bytes)
{
    return QString::fromLocal8Bit(bytes);
}

bool desktopAvailable()
{
    return true;
}

bool standardErrorIsTerminal()
{
    DWORD mode = 0;
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
           GetConsoleMode(handle, &mode);
}

namespace {
bool isValid(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}
}  // namespace

// A program built for the window system gets standard handles only when they
// are redirected; started from a console, it writes to that console.
void prepareStandardStreams()
{
    const bool output = isValid(GetStdHandle(STD_OUTPUT_HANDLE));
    const bool error = isValid(GetStdHandle(STD_ERROR_HANDLE));
    if ((!output || !error) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Attaching to a console empties the process's list of console
        // handlers: Ctrl+C would end the program by the system's default.
        reassertTerminationSignals();
        if (!output)
            std::freopen("CONOUT$", "w", stdout);
        if (!error)
            std::freopen("CONOUT$", "w", stderr);
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

namespace {

HANDLE handleOf(std::FILE *stream)
{
    const int descriptor = _fileno(stream);
    return descriptor < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// The console takes UTF-16 as it shows it. A long text goes in pieces, as
// older consoles refuse one large write, and a piece never ends between the
// halves of a surrogate pair. A failure leaves EIO in errno, as the caller
// reads the reason there.
bool writeConsole(HANDLE handle, QStringView text)
{
    constexpr qsizetype kPiece = 8192;
    while (!text.isEmpty()) {
        qsizetype size = qMin(kPiece, text.size());
        if (size < text.size() && text.at(size - 1).isHighSurrogate())
            --size;
        DWORD written = 0;
        if (!WriteConsoleW(handle, text.utf16(), DWORD(size), &written, nullptr) || written == 0) {
            errno = EIO;
            return false;
        }
        text = text.sliced(qsizetype(written));
    }
    return true;
}

}  // namespace

bool isConsole(std::FILE *stream)
{
    const HANDLE handle = handleOf(stream);
    DWORD mode = 0;
    return isValid(handle) && GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

bool writeText(std::FILE *stream, const QString &text)
{
    std::fflush(stream);
    if (isConsole(stream))
        return writeConsole(handleOf(stream), text);
    const QByteArray bytes = text.toUtf8();
    const bool whole =
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) == std::size_t(bytes.size());
    return std::fflush(stream) == 0 && whole;
}

bool writeDocumentText(std::FILE *stream, const QString &text)
{
    std::fflush(stream);
    if (isConsole(stream))
        return writeConsole(handleOf(stream), text);
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray bytes = toAnsiCodePage(lines);
    const bool whole =
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) == std::size_t(bytes.size());
    return std::fflush(stream) == 0 && whole;
}

// The system's own conversion, with no flags and no replacement character of
// our choosing: best fit where the code page has one, else its default.
QByteArray toAnsiCodePage(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// Qt's local 8-bit encoding is the ANSI code page here.
QString fromAnsiCodePage(QByteArrayView bytes)
{
    return QString::fromLocal8Bit(bytes);
}

// Where the qt.conf built into the program puts the plugins: its prefix
// and plugin folder relative to the executable's folder, as QLibraryInfo
// takes them once the application object exists (before, relative to the
// working folder).
void usePluginsOnlyFromProgram()
{
    const QString conf = QStringLiteral(":/qt/etc/qt.conf");
    if (!QFile::exists(conf))
        return;
    const QSettings paths(conf, QSettings::IniFormat);
    const QDir prefix(QDir(executableFolder()).filePath(paths.value(QStringLiteral("Paths/Prefix")).toString()));
    const QString plugins =
        QDir(prefix.filePath(paths.value(QStringLiteral("Paths/Plugins")).toString())).canonicalPath();
    if (plugins.isEmpty())
        return;
    // Making the application object adds the application's folder to the
    // list, unless the list it had before held that folder and the program
    // took it out (the changes made before are replayed on the new list).
    // So the list is made first from QT_PLUGIN_PATH naming that folder
    // alone, then set: both the folder and whatever the variable named
    // before are out.
    // In UTF-16, as Qt reads it: a folder's name need not fit the code page.
    const QString folder = QDir::toNativeSeparators(executableFolder());
    _wputenv_s(L"QT_PLUGIN_PATH", reinterpret_cast<const wchar_t *>(folder.utf16()));
    QCoreApplication::libraryPaths();
    _wputenv_s(L"QT_PLUGIN_PATH", L"");
    QCoreApplication::setLibraryPaths({plugins});
}

// Qt's widgets need the platform that failed, so the system's own box, which
// is seen where the program was started from Explorer and has no standard
// error. The title is set only once Qt is up: before, the program's name.
void reportStartFailure(const QString &qtText)
{
    QString title = applicationTitle();
    if (title.isEmpty())
        title = QStringLiteral("Datumkontroll");
    const QString text = qtText.trimmed();
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()),
                reinterpret_cast<const wchar_t *>(title.utf16()), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace platform
