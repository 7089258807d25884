#include "platform/os.h"

#include <QDir>

#include <windows.h>

#include <cstdio>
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

QString systemErrorText(int code)
{
    wchar_t *buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, DWORD(code), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = length > 0 ? QString::fromWCharArray(buffer, int(length))
                              : QStringLiteral("Unknown error %1").arg(code);
    LocalFree(buffer);
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1).isSpace() || text.at(end - 1) == u'.'))
        --end;
    text.truncate(end);
    return text;
}

// The client library takes names and parameters in the ANSI code page, which
// is what Qt's local 8-bit encoding is on this system.
QByteArray toClientEncoding(const QString &text)
{
    return text.toLocal8Bit();
}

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
        if (!output)
            std::freopen("CONOUT$", "w", stdout);
        if (!error)
            std::freopen("CONOUT$", "w", stderr);
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool writeText(std::FILE *stream, const QString &text)
{
    std::fflush(stream);
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (isValid(handle) && GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        return WriteConsoleW(handle, text.utf16(), DWORD(text.size()), &written, nullptr) &&
               written == DWORD(text.size());
    }
    const QByteArray bytes = text.toUtf8();
    const bool whole = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) == std::size_t(bytes.size());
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

}  // namespace platform
