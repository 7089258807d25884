#include "platform/dynamic_library.h"
#include "platform/os.h"
#include "platform/regional_settings.h"
#include "platform/save_target.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_database.h"
#include "tests/windows/console_buffer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace {

QString scratchPath(const QString &name)
{
    const QString folder = QDir(fbtest::scratchFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The headers of a Windows executable file, enough for the machine it is for.
QByteArray portableExecutableHeader(quint16 machine)
{
    QByteArray bytes(0x80, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[60] = char(0x40);
    bytes.replace(0x40, 4, QByteArrayLiteral("PE\0\0"));
    bytes[0x44] = char(machine & 0xFF);
    bytes[0x45] = char(machine >> 8);
    return bytes;
}

}  // namespace

TEST(WindowsOs, ExecutableFolderHoldsTheRunningProgram)
{
    const QString folder = platform::executableFolder();
    ASSERT_TRUE(folder.endsWith(u'/')) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("platform_tests_windows.exe"))) << folder.toStdString();
}

TEST(WindowsOs, SystemErrorTextIsTheSystemsOwnWithoutTrailingPeriod)
{
    const QString text = platform::systemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.endsWith(u'.') || text.back().isSpace()) << text.toStdString();
    EXPECT_NE(text, platform::systemErrorText(ERROR_ACCESS_DENIED));
}

// What a failed fwrite leaves in errno is the C run-time's number, which the
// system's error table gives another meaning: errno 2 is ENOENT, error 2
// "The system cannot find the file specified".
TEST(WindowsOs, ErrnoTextIsTheCRuntimesNotTheSystemsText)
{
    for (const int error : {ENOENT, EACCES, EBADF, ENOSPC, EPIPE}) {
        const QString text = platform::errnoText(error);
        EXPECT_EQ(text, QString::fromLocal8Bit(std::strerror(error))) << "errno " << error;
        EXPECT_NE(text, platform::systemErrorText(error)) << "errno " << error;
    }
    EXPECT_EQ(platform::errnoText(ENOENT), QStringLiteral("No such file or directory"));
}

// Standard output redirected to a file, a pipe or NUL takes bytes; NUL is a
// character device as a console is, but no console.
TEST(WindowsOs, FilesPipesAndNulAreNoConsoles)
{
    std::FILE *file = std::fopen(QFile::encodeName(scratchPath(QStringLiteral("stdout.txt"))).constData(), "wb");
    ASSERT_NE(file, nullptr);
    int ends[2];
    ASSERT_EQ(_pipe(ends, 65536, _O_BINARY), 0);
    std::FILE *pipe = _fdopen(ends[1], "wb");
    ASSERT_NE(pipe, nullptr);
    std::FILE *nul = std::fopen("NUL", "wb");
    ASSERT_NE(nul, nullptr);
    const struct {
        const char *name;
        std::FILE *stream;
    } rows[] = {{"file", file}, {"pipe", pipe}, {"NUL", nul}};
    for (const auto &row : rows)
        EXPECT_FALSE(platform::isConsole(row.stream)) << row.name;
    for (std::FILE *stream : {file, pipe, nul})
        std::fclose(stream);
    _close(ends[0]);
}

// Redirected, a message goes out as UTF-8, byte for byte: no CR is added
// before a line feed and none is taken from CR LF.
TEST(WindowsOs, TextToAFileOrPipeIsItsUtf8ByteForByte)
{
    const QString text = QStringLiteral("Tid åäö ÅÄÖ € –\r\nKlar.\n");
    const QByteArray expected = text.toUtf8();

    const QString path = scratchPath(QStringLiteral("stdout.txt"));
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(platform::writeText(file, text));
    std::fclose(file);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected);

    int ends[2];
    ASSERT_EQ(_pipe(ends, 65536, _O_BINARY), 0);
    std::FILE *pipe = _fdopen(ends[1], "wb");
    ASSERT_NE(pipe, nullptr);
    EXPECT_TRUE(platform::writeText(pipe, text));
    std::fclose(pipe);
    QByteArray read(expected.size() + 16, '\0');
    const int got = _read(ends[0], read.data(), unsigned(read.size()));
    _close(ends[0]);
    EXPECT_EQ(read.left(got), expected);
}

// A console shows the very characters written, whatever its code page, also
// for a text longer than one piece of the console's writing.
TEST(WindowsOs, AConsoleShowsTheTextAsWritten)
{
    const wintest::ConsoleScreenBuffer console;
    if (!console.failure().isEmpty())
        GTEST_SKIP() << console.failure().toStdString();
    EXPECT_TRUE(platform::isConsole(console.stream()));
    const QString line = QStringLiteral("Tid åäö ÅÄÖ € é – ");
    QString text;
    while (text.size() < 20000)
        text += line;
    ASSERT_LE(text.size(), console.capacity());
    EXPECT_TRUE(platform::writeText(console.stream(), text));
    EXPECT_EQ(console.shown(text.size()), text);
}

TEST(WindowsOs, AnsiCodePageBytesReadBackAsTheirText)
{
    ASSERT_EQ(GetACP(), 1252u) << "the tests run with a Windows-1252 system code page";
    EXPECT_EQ(platform::fromAnsiCodePage(QByteArray("Tid \xE5\xE4\xF6 \xC5\xC4\xD6 \x80 \x96 \xE9\r\n")),
              QStringLiteral("Tid åäö ÅÄÖ € – é\r\n"));
}

TEST(WindowsOs, AnsiCodePageIsTheSystemsConversion)
{
    ASSERT_EQ(GetACP(), 1252u) << "the tests run with a Windows-1252 system code page";
    EXPECT_EQ(platform::toAnsiCodePage(QStringLiteral("Tid åäö ÅÄÖ € é")),
              QByteArray("Tid \xE5\xE4\xF6 \xC5\xC4\xD6 \x80 \xE9"));
    // A character the code page lacks becomes something, never nothing.
    EXPECT_EQ(platform::toAnsiCodePage(QStringLiteral("a\u4E2Db")).size(), 3);
    EXPECT_EQ(platform::toClientEncoding(QStringLiteral("C:\\Data\\Företag.fdb")),
              QByteArray("C:\\Data\\F\xF6retag.fdb"));
    EXPECT_EQ(platform::fromClientEncoding(QByteArray("F\xF6retag")), QStringLiteral("Företag"));
}

TEST(WindowsOs, ClientLibraryIsGds32)
{
    EXPECT_EQ(platform::defaultClientLibraryName(), QStringLiteral("gds32.dll"));
}

TEST(WindowsDynamicLibrary, LoadsASystemLibraryAndReportsAMissingEntry)
{
    const platform::DynamicLibrary *library = platform::DynamicLibrary::load(QStringLiteral("kernel32.dll"));
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library->symbol("GetTickCount", nullptr), nullptr);
    platform::DynamicLibrary::SymbolError error;
    EXPECT_EQ(library->symbol("NoSuchEntryPoint", &error), nullptr);
    EXPECT_EQ(error.code, ERROR_PROC_NOT_FOUND);
    EXPECT_FALSE(error.text.isEmpty());
}

TEST(WindowsDynamicLibrary, MissingLibraryGivesNoArchitectureSentence)
{
    platform::DynamicLibrary::LoadFailure failure;
    EXPECT_EQ(platform::DynamicLibrary::load(QStringLiteral("no-such-client-library.dll"), &failure), nullptr);
    EXPECT_TRUE(failure.wrongArchitecture.isEmpty()) << failure.wrongArchitecture.toStdString();
}

// A client of the other width beside the program cannot be loaded; the
// failure names the file and the width the program needs.
TEST(WindowsDynamicLibrary, LibraryForAnotherProcessorIsNamedAsSuch)
{
#if defined(_WIN64)
    const quint16 otherMachine = IMAGE_FILE_MACHINE_I386;
    const QString needed = QStringLiteral("64-bitars");
#else
    const quint16 otherMachine = IMAGE_FILE_MACHINE_AMD64;
    const QString needed = QStringLiteral("32-bitars");
#endif
    const QString name = QStringLiteral("other-width-%1.dll").arg(GetCurrentProcessId());
    const QString path = platform::executableFolder() + name;
    writeBytes(path, portableExecutableHeader(otherMachine));
    platform::DynamicLibrary::LoadFailure failure;
    EXPECT_EQ(platform::DynamicLibrary::load(name, &failure), nullptr);
    QFile::remove(path);
    EXPECT_TRUE(failure.wrongArchitecture.contains(QDir::toNativeSeparators(path))) << failure.wrongArchitecture.toStdString();
    EXPECT_TRUE(failure.wrongArchitecture.contains(needed)) << failure.wrongArchitecture.toStdString();
}

TEST(WindowsSaveTarget, SystemAnswersBeforeAnythingIsWritten)
{
    const QString fresh = scratchPath(QStringLiteral("new.txt"));
    const platform::SaveTargetProbe created = platform::probeSaveTarget(fresh);
    EXPECT_EQ(created.error, 0);
    EXPECT_TRUE(created.created);
    EXPECT_TRUE(QFileInfo::exists(fresh));

    const platform::SaveTargetProbe existing = platform::probeSaveTarget(fresh);
    EXPECT_EQ(existing.error, 0);
    EXPECT_FALSE(existing.created);

    const QString readOnly = scratchPath(QStringLiteral("read-only.txt"));
    writeBytes(readOnly, "old");
    SetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(readOnly).utf16()),
                       FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(platform::probeSaveTarget(readOnly).error, ERROR_ACCESS_DENIED);
    SetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(readOnly).utf16()),
                       FILE_ATTRIBUTE_NORMAL);

    EXPECT_EQ(platform::probeSaveTarget(QFileInfo(fresh).absolutePath()).error, ERROR_ACCESS_DENIED);
    EXPECT_NE(platform::probeSaveTarget(scratchPath(QStringLiteral("missing/folder/log.txt"))).error, 0);
}

TEST(WindowsRegionalSettings, SettingChangeOfTheRegionalSettingsIsAnnounced)
{
    int argc = 1;
    char name[] = "platform_tests_windows";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    platform::watchRegionalSettings(application);

    struct Counter : QObject {
        int localeChanges = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::LocaleChange)
                ++localeChanges;
            return false;
        }
    } counter;
    application.installEventFilter(&counter);

    // The system sends the message to each top-level window, whose window
    // procedure hands it to the native filters, as this does.
    const auto deliver = [](const wchar_t *area) {
        MSG message{};
        message.message = WM_SETTINGCHANGE;
        message.lParam = reinterpret_cast<LPARAM>(area);
        QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &message,
                                                                nullptr);
        QCoreApplication::processEvents();
    };
    deliver(L"Environment");
    deliver(nullptr);
    EXPECT_EQ(counter.localeChanges, 0);
    deliver(L"intl");
    EXPECT_EQ(counter.localeChanges, 1);
}
