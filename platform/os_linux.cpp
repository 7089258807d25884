#include "platform/os.h"

#include "platform/code_page.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <unistd.h>

namespace platform {
namespace {

// strerror_r comes in two shapes: the GNU one returns the text, the POSIX one
// fills the buffer and returns a status. Overloads accept either.
[[maybe_unused]] const char *errorTextOf(const char *gnuResult, const char *)
{
    return gnuResult;
}

[[maybe_unused]] const char *errorTextOf(int posixResult, const char *buffer)
{
    return posixResult == 0 ? buffer : "Unknown error";
}

bool isTrailingJunk(QChar c)
{
    return c.isSpace() || c == u'.';
}

}  // namespace

QString defaultClientLibraryName()
{
    return QStringLiteral("libfbclient.so.2");
}

// /proc/self/exe names the running file whether or not an application object
// exists yet (the folder is needed before one does, in tests and tools).
QString executableFolder()
{
    QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (executable.isEmpty() && QCoreApplication::instance() != nullptr)
        executable = QCoreApplication::applicationFilePath();
    QString folder = QFileInfo(executable).absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// The package installs the manual page.
QString manualReference()
{
    return QStringLiteral("man datumkontroll");
}

QString systemErrorText(int code)
{
    return errnoText(code);
}

QString errnoText(int error)
{
    char buffer[256] = {};
    QString text = QString::fromLocal8Bit(errorTextOf(strerror_r(error, buffer, sizeof buffer), buffer));
    qsizetype end = text.size();
    while (end > 0 && isTrailingJunk(text.at(end - 1)))
        --end;
    text.truncate(end);
    return text;
}

QString fromClientEncoding(const QByteArray &bytes)
{
    return QFile::decodeName(bytes);
}

bool desktopAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

bool standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void prepareStandardStreams() {}

bool writeText(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const bool whole =
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) == std::size_t(bytes.size());
    return std::fflush(stream) == 0 && whole;
}

bool writeDocumentText(std::FILE *stream, const QString &text)
{
    return writeText(stream, text);
}

void usePluginsOnlyFromProgram() {}

QString fileAsTheSuiteReadsIt(const QString &path)
{
    return path;
}

bool isConsole(std::FILE *)
{
    return false;
}

QByteArray toAnsiCodePage(const QString &text)
{
    return toWindows1252(text);
}

QString fromAnsiCodePage(QByteArrayView bytes)
{
    return fromWindows1252(bytes);
}

// Qt's own text would only say that it cannot connect to the display, and
// not what to do instead; the line says both.
void reportStartFailure(const QString &)
{
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray line = QStringLiteral(
                                "datumkontroll: fönstret behöver ett skrivbord, och %1 svarar inte; "
                                "kör datumkontroll --check för att kontrollera utan fönster\n")
                                .arg(display.isEmpty() ? QStringLiteral("fönstersystemet")
                                                       : QStringLiteral("DISPLAY=") + QString::fromLocal8Bit(display))
                                .toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace platform
