/*
 * Checks what the platform functions do on Linux: loading the client library, the program's
 * folder, the system's error texts, console detection, code pages and the message for a failed
 * start. Results are compared with what the system itself says, through dlopen, strerror or
 * isatty, or with fixed text and bytes. Two of the tests change state of the whole process, the
 * current folder in one, an environment variable and descriptor 2 in the other, and put it back
 * before they check the result.
 */
#include "platform/os.h"

#include "tests/support/qt_printers.h"
#include "test_files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(Os, DefaultClientLibraryLoadsAndHasTheClientCalls)
{
    const QByteArray name = QFile::encodeName(platform::defaultClientLibraryName());
    // RTLD_NOW makes the load fail at once if a function the library needs cannot be resolved,
    // instead of at its first call.
    void *handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(handle, "isc_attach_database"), nullptr);
    EXPECT_NE(dlsym(handle, "isc_dsql_fetch"), nullptr);
    // Kept loaded: the client library starts threads that must not lose their code.
}

// The folder of the running test program, not the current directory.
TEST(Os, ExecutableFolderIsTheProgramsFolder)
{
    QTemporaryDir elsewhere(platform_test::scratchFolder() + QStringLiteral("/cwd-XXXXXX"));
    ASSERT_TRUE(elsewhere.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

    const QString folder = platform::executableFolder();
    // Put back before the first check on the result: a failed ASSERT returns from the test, and
    // the process would stay in a folder that is deleted with elsewhere.
    QDir::setCurrent(previous);

    ASSERT_TRUE(folder.endsWith(u'/')) << folder.toStdString();
    EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
    // The name is joined without a slash because the folder ends in one, checked above. It is the
    // file name of the test program, so renaming that program breaks this check.
    const QFileInfo self(folder + QStringLiteral("platform_tests"));
    EXPECT_TRUE(self.isFile() && self.isExecutable()) << self.filePath().toStdString();
}

TEST(Os, SystemErrorTextIsTheSystemsWording)
{
    const struct {
        int code;
        const char *expected;
    } rows[] = {
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied"},
        {ECONNREFUSED, "Connection refused"},
        {123456, "Unknown error 123456"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(platform::systemErrorText(row.code), QString::fromLatin1(row.expected)) << "code " << row.code;
}

TEST(Os, SystemErrorTextHasNoTrailingBlanksOrPeriods)
{
    // The range takes in negative codes, 0 and numbers without a message of their own, which must
    // still give a text. back() needs a string that is not empty, hence the ASSERT before it.
    for (int code = -5; code < 200; ++code) {
        const QString text = platform::systemErrorText(code);
        ASSERT_FALSE(text.isEmpty()) << "code " << code;
        const QChar last = text.back();
        EXPECT_FALSE(last.isSpace() || last == u'.') << "code " << code << ": " << text.toStdString();
    }
}

// What a failed fwrite leaves in errno, in the C library's words; here the
// system's numbering is errno's, so both functions agree.
TEST(Os, ErrnoTextIsTheCLibrarysText)
{
    for (const int error : {ENOENT, EACCES, EBADF, EPIPE, EIO, ENOSPC, EROFS, EISDIR, 123456}) {
        EXPECT_EQ(platform::errnoText(error), QString::fromLocal8Bit(std::strerror(error))) << "errno " << error;
        EXPECT_EQ(platform::errnoText(error), platform::systemErrorText(error)) << "errno " << error;
    }
}

// Closes what it holds when it goes.
struct OpenStreams {
    std::FILE *file = nullptr;
    // Owns the writing descriptor too: fclose closes it, so it must not be closed a second time by
    // number.
    std::FILE *pipeWriter = nullptr;
    int pipeReader = -1;
    std::FILE *terminal = nullptr;
    int terminalMaster = -1;
    ~OpenStreams()
    {
        for (std::FILE *stream : {file, pipeWriter, terminal})
            if (stream)
                std::fclose(stream);
        for (int descriptor : {pipeReader, terminalMaster})
            if (descriptor >= 0)
                ::close(descriptor);
    }
};

// A terminal here takes bytes as a file or pipe does, so the log's bytes
// reach all three unchanged; only a Windows console is given text.
TEST(Os, NoStreamIsAConsoleThatIsGivenText)
{
    OpenStreams streams;
    QTemporaryDir folder(platform_test::scratchFolder() + QStringLiteral("/console-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    streams.file = std::fopen(QFile::encodeName(folder.filePath(QStringLiteral("log.txt"))).constData(), "wb");
    ASSERT_NE(streams.file, nullptr);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    streams.pipeReader = ends[0];
    streams.pipeWriter = ::fdopen(ends[1], "wb");
    ASSERT_NE(streams.pipeWriter, nullptr);
    // The other side of the terminal is opened after grantpt and unlockpt have been called on this
    // one. O_NOCTTY keeps it from becoming the controlling terminal of the test process.
    streams.terminalMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(streams.terminalMaster, 0);
    ASSERT_EQ(::grantpt(streams.terminalMaster), 0);
    ASSERT_EQ(::unlockpt(streams.terminalMaster), 0);
    streams.terminal = std::fopen(::ptsname(streams.terminalMaster), "wb");
    ASSERT_NE(streams.terminal, nullptr);
    // Without this the terminal row could pass with something that is no terminal.
    ASSERT_EQ(::isatty(::fileno(streams.terminal)), 1);

    const struct {
        const char *name;
        std::FILE *stream;
    } rows[] = {
        {"file", streams.file},      {"pipe", streams.pipeWriter}, {"terminal", streams.terminal},
        {"standard output", stdout}, {"standard error", stderr},
    };
    for (const auto &row : rows)
        EXPECT_FALSE(platform::isConsole(row.stream)) << row.name;
}

// Checked in both directions. The bytes 0x80, 0x96 and 0x85 are €, – and … in Windows-1252 but
// control characters in Latin-1, so the second row tells the two apart.
TEST(Os, AnsiCodePageBytesReadBackAsTheirText)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QString text;
    } rows[] = {
        {"Swedish letters", "\xC5re \xF6 \xE4 \xE5", QStringLiteral("Åre ö ä å")},
        {"beyond Latin-1", "5 \x80 \x96 \x85", QStringLiteral("5 € – …")},
        {"line end kept", "Klar.\r\n", QStringLiteral("Klar.\r\n")},
        {"empty", QByteArray(), QString()},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(platform::fromAnsiCodePage(row.bytes), row.text) << row.name;
        EXPECT_EQ(platform::toAnsiCodePage(row.text), row.bytes) << row.name;
    }
}

// Standard error, while it lives, goes to a file.
class CapturedStandardError {
public:
    // Redirects descriptor 2 itself, so writes through stderr and direct writes to the descriptor
    // both land in the file. The flush comes first, or text already buffered would end up there
    // too. O_TRUNC empties the file when a path is used again.
    explicit CapturedStandardError(const QString &path)
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (saved_ >= 0 && file >= 0)
            redirected_ = ::dup2(file, STDERR_FILENO) == STDERR_FILENO;
        if (file >= 0)
            ::close(file);
    }
    ~CapturedStandardError()
    {
        // Flushed while descriptor 2 still leads to the file; later the text would go to the
        // restored target.
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    bool redirected() const { return redirected_; }

private:
    int saved_ = -1;
    bool redirected_ = false;
};

// Sets an environment variable, or removes it, for its life.
class ScopedVariable {
public:
    // The old value is read in the initialiser list, before the body changes it. A null value
    // removes the variable, while an empty one that is not null sets it to empty text.
    ScopedVariable(const char *name, const QByteArray &value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    // Tells a variable that was empty from one that was not set, so that the destructor restores
    // the right state.
    bool had_;
    QByteArray previous_;
};

// Started from a terminal, the user reads one line there that says what to
// do instead; Qt's own text would only repeat that the display is not there.
TEST(Os, StartFailureIsOneLineOnStandardErrorNamingTheDisplay)
{
    const struct {
        const char *name;
        QByteArray display;  // null: not set
        QByteArray what;
    } rows[] = {
        {"unreachable display", ":91", "DISPLAY=:91"},
        {"no display set", QByteArray(), "f\xC3\xB6nstersystemet"},
    };
    QTemporaryDir folder(platform_test::scratchFolder() + QStringLiteral("/start-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    for (const auto &row : rows) {
        const QString path = folder.filePath(QStringLiteral("stderr.txt"));
        {
            // The inner block ends before the file is read: captured goes first and flushes into
            // the file, then display puts the variable back.
            const ScopedVariable display("DISPLAY", row.display);
            const CapturedStandardError captured(path);
            ASSERT_TRUE(captured.redirected()) << row.name;
            platform::reportStartFailure(QStringLiteral("qt.qpa.xcb: could not connect to display\nQt's own text"));
        }
        // Compared as a whole, so neither line of Qt's text passed above may appear; row.what is
        // the part that varies.
        EXPECT_EQ(platform_test::readFile(path),
                  "datumkontroll: f\xC3\xB6nstret beh\xC3\xB6ver ett skrivbord, och " + row.what +
                      " svarar inte; k\xC3\xB6r datumkontroll --check f\xC3\xB6r att kontrollera utan "
                      "f\xC3\xB6nster\n")
            << row.name;
    }
}

TEST(Os, ClientMessagesAreReadAsUtf8FileNames)
{
    const struct {
        const char *name;
        QString text;
        QByteArray bytes;
    } rows[] = {
        {"ascii", QStringLiteral("server:/data/tovek.fdb"), "server:/data/tovek.fdb"},
        {"swedish", QStringLiteral("/data/Åre ö.fdb"), "/data/\xC3\x85re \xC3\xB6.fdb"},
        {"outside the BMP", QStringLiteral("a\U0001F600"), "a\xF0\x9F\x98\x80"},
        {"empty", QString(), QByteArray()},
    };
    for (const auto &row : rows)
        EXPECT_EQ(platform::fromClientEncoding(row.bytes), row.text) << row.name;
}

TEST(Os, AnsiCodePageIsWindows1252)
{
    // The ł is not in Windows-1252 and becomes a plain l instead of a question mark. That loses
    // information, so it cannot stand in the table that is checked both ways.
    EXPECT_EQ(platform::toAnsiCodePage(QStringLiteral("Åre ö 5 € ł")), QByteArray("\xC5re \xF6 5 \x80 l"));
}

}  // namespace
