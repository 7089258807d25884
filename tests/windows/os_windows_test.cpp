#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/format_settings.h"
#include "platform/os.h"
#include "platform/regional_settings.h"
#include "platform/save_target.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_database.h"
#include "tests/windows/console_buffer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <cwchar>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each call makes a folder of its own, so two calls with the same name give different paths. The
// folder exists on return; the file does not.
QString scratchPath(const QString &name)
{
    // Id128 gives 32 hexadecimal digits without braces or hyphens.
    const QString folder = QDir(fbtest::scratchFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// ASSERT_TRUE returns from the function it stands in, so this helper must return void. A failed
// open ends the helper and marks the test as failed, but the caller runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The headers of a Windows executable file, enough for the machine it is for.
QByteArray portableExecutableHeader(quint16 machine)
{
    // Zeros fill what the test does not set. The size, 0x80, leaves room for the DOS header (64
    // bytes) and the start of the PE header after it.
    QByteArray bytes(0x80, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // Offset 60 of the DOS header holds the offset of the PE header, here 0x40, directly after the
    // DOS header.
    bytes[60] = char(0x40);
    // The literal macro keeps the two zero bytes, so four bytes replace four and the later offsets
    // stay where they are.
    bytes.replace(0x40, 4, QByteArrayLiteral("PE\0\0"));
    // The machine number follows the signature, low byte first: 0x8664 for x64 is stored as 64 86,
    // and 0x014C for x86 as 4C 01.
    bytes[0x44] = char(machine & 0xFF);
    bytes[0x45] = char(machine >> 8);
    return bytes;
}

}  // namespace

TEST(WindowsOs, ExecutableFolderHoldsTheRunningProgram)
{
    // Other tests append a file name straight to this folder, so the closing slash is part of what
    // is required.
    const QString folder = platform::executableFolder();
    ASSERT_TRUE(folder.endsWith(u'/')) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("platform_tests_windows.exe"))) << folder.toStdString();
}

TEST(WindowsOs, SystemErrorTextIsTheSystemsOwnWithoutTrailingPeriod)
{
    const QString text = platform::systemErrorText(ERROR_FILE_NOT_FOUND);
    // This must stop the test on an empty text, because back() below needs at least one character.
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.endsWith(u'.') || text.back().isSpace()) << text.toStdString();
    // A second error number shows that the text depends on the number and is not one fixed
    // sentence.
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
    // _pipe puts the reading end in ends[0] and the writing end in ends[1].
    int ends[2];
    ASSERT_EQ(_pipe(ends, 65536, _O_BINARY), 0);
    // From here the stream owns ends[1], and fclose closes it. That is why the test closes just
    // ends[0] by itself.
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
    // The text holds both CR LF and a lone LF, so a translation in either direction would change
    // the bytes. The letters outside ASCII take two or three bytes each in UTF-8.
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
    // Nothing reads while the text is written. The 64 KB buffer takes it all, so the write does
    // not block.
    ASSERT_EQ(_pipe(ends, 65536, _O_BINARY), 0);
    std::FILE *pipe = _fdopen(ends[1], "wb");
    ASSERT_NE(pipe, nullptr);
    EXPECT_TRUE(platform::writeText(pipe, text));
    // Closing flushes the stream's buffer into the pipe and shuts the writing end. It must come
    // before _read, which would otherwise wait for bytes still held in the stream.
    std::fclose(pipe);
    // The 16 spare bytes let surplus output, such as added CRs, show up as a difference instead of
    // being cut off at the expected length.
    QByteArray read(expected.size() + 16, '\0');
    const int got = _read(ends[0], read.data(), unsigned(read.size()));
    _close(ends[0]);
    EXPECT_EQ(read.left(got), expected);
}

// A console shows the very characters written, whatever its code page, also
// for a text longer than one piece of the console's writing.
TEST(WindowsOs, AConsoleShowsTheTextAsWritten)
{
    // Where no console buffer can be made, the test is skipped, not failed.
    const wintest::ConsoleScreenBuffer console;
    if (!console.failure().isEmpty())
        GTEST_SKIP() << console.failure().toStdString();
    EXPECT_TRUE(platform::isConsole(console.stream()));
    const QString line = QStringLiteral("Tid åäö ÅÄÖ € é – ");
    QString text;
    // The line has 18 characters, so the loop stops after 1112 copies, at 20016 characters.
    while (text.size() < 20000)
        text += line;
    // The whole text has to fit in the buffer, or the comparison below could not cover all of it.
    ASSERT_LE(text.size(), console.capacity());
    EXPECT_TRUE(platform::writeText(console.stream(), text));
    EXPECT_EQ(console.shown(text.size()), text);
}

TEST(WindowsOs, AnsiCodePageBytesReadBackAsTheirText)
{
    // The byte values below hold for this code page alone: E5 is å, 80 is € and 96 is the en dash.
    // With another one the test stops here with a clear reason.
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
    EXPECT_EQ(platform::fromClientEncoding(QByteArray("F\xF6retag")), QStringLiteral("Företag"));
}

// The log's letters beyond the code page become what the Linux program
// writes for them (platform/code_page.cpp): the system's best fit (the plain
// letter of one with a stroke, ł as l) where it has one, else "?". (Wine's
// tables differ from Windows' for letters whose best fit is an accented one,
// Ǖ as U where Windows writes Ü; those are left out here.)
TEST(WindowsOs, AnsiCodePageGivesTheLinuxProgramsBytes)
{
    ASSERT_EQ(GetACP(), 1252u) << "the tests run with a Windows-1252 system code page";
    for (const char16_t *text : {u"Łódź ł", u"ĀčőĈ", u"ＡＺ１", u"a\u2002b\u2212", u"ŋþĸ", u"ﬁ⅓中"}) {
        const QString line = QString::fromUtf16(text);
        EXPECT_EQ(platform::toAnsiCodePage(line), platform::toWindows1252(line)) << line.toStdString();
    }
}

namespace {

QString knownFolder(REFKNOWNFOLDERID id)
{
    wchar_t *path = nullptr;
    const bool found = SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK;
    const QString folder = found ? QDir::fromNativeSeparators(QString::fromWCharArray(path)) : QString();
    CoTaskMemFree(path);
    return folder;
}

void makeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeBytes(path, QByteArrayLiteral("[COMMON]\r\nDatabaseName=x\r\n"));
}

}  // namespace

// A 32-bit suite program without a manifest that wrote its tovek.ini below
// Program Files wrote it into the user's VirtualStore and reads that copy
// from then on: so does this program, where the copy exists.
TEST(WindowsOs, TheUsersVirtualStoreCopyIsTheFileTheSuiteReads)
{
    const QString virtualStore = knownFolder(FOLDERID_LocalAppData) + QStringLiteral("/VirtualStore");
    const QString programFiles = knownFolder(FOLDERID_ProgramFilesX86);
    ASSERT_FALSE(programFiles.isEmpty());
    ASSERT_EQ(programFiles.at(1), u':');
    const QString folder = QStringLiteral("Tovek Åäö %1").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString original = programFiles + u'/' + folder + QStringLiteral("/tovek.ini");
    const QString copy = virtualStore + programFiles.mid(2) + u'/' + folder + QStringLiteral("/tovek.ini");

    EXPECT_EQ(platform::fileAsTheSuiteReadsIt(original), original) << "no copy yet";
    makeFile(original);
    EXPECT_EQ(platform::fileAsTheSuiteReadsIt(original), original) << "no copy yet";
    makeFile(copy);
    EXPECT_EQ(platform::fileAsTheSuiteReadsIt(original), copy);
    QFile::remove(original);
    EXPECT_EQ(platform::fileAsTheSuiteReadsIt(original), copy) << "the copy without the original";

    // A folder of that name is no copy.
    QFile::remove(copy);
    QDir().mkpath(copy);
    EXPECT_EQ(platform::fileAsTheSuiteReadsIt(original), original);
    QDir().rmdir(copy);

    // Another drive than the system's is not virtualized: a file of the
    // same path below VirtualStore is no copy of it.
    QString elsewhere;
    for (const QFileInfo &drive : QDir::drives()) {
        if (drive.absolutePath().left(2).compare(programFiles.left(2), Qt::CaseInsensitive) != 0)
            elsewhere = drive.absolutePath().left(2) + u'/' + folder + QStringLiteral("/tovek.ini");
    }
    ASSERT_FALSE(elsewhere.isEmpty()) << "no drive but the system's";
    makeFile(virtualStore + elsewhere.mid(2));
    EXPECT_EQ(platform::fileAsTheSuiteReadsIt(elsewhere), elsewhere);

    QDir(virtualStore + u'/' + folder).removeRecursively();
    QDir(virtualStore + programFiles.mid(2) + u'/' + folder).removeRecursively();
    QDir(programFiles + u'/' + folder).removeRecursively();
}

// --help to a file or pipe in the log's code page with CR LF, as the
// program's log reaches it there, rather than UTF-8.
TEST(WindowsOs, ADocumentToAFileIsInTheAnsiCodePageWithCrLf)
{
    ASSERT_EQ(GetACP(), 1252u) << "the tests run with a Windows-1252 system code page";
    const QString path = scratchPath(QStringLiteral("help.txt"));
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(platform::writeDocumentText(file, QStringLiteral("Användning: åäö €\nrad två\r\n\nslut\n")));
    std::fclose(file);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("Anv\xE4ndning: \xE5\xE4\xF6 \x80\r\nrad tv\xE5\r\n\r\nslut\r\n"));
}

TEST(WindowsOs, ClientLibraryIsGds32)
{
    EXPECT_EQ(platform::defaultClientLibraryName(), QStringLiteral("gds32.dll"));
}

TEST(WindowsDynamicLibrary, LoadsASystemLibraryAndReportsAMissingEntry)
{
    const platform::DynamicLibrary *library = platform::DynamicLibrary::load(QStringLiteral("kernel32.dll"));
    ASSERT_NE(library, nullptr);
    // The error argument may be null when the caller does not need the reason.
    EXPECT_NE(library->symbol("GetTickCount", nullptr), nullptr);
    platform::DynamicLibrary::SymbolError error;
    EXPECT_EQ(library->symbol("NoSuchEntryPoint", &error), nullptr);
    // This is the system's own number for a missing export, so the code has to be taken before
    // another call can replace it.
    EXPECT_EQ(error.code, ERROR_PROC_NOT_FOUND);
    EXPECT_FALSE(error.text.isEmpty());
}

TEST(WindowsDynamicLibrary, MissingLibraryGivesNoArchitectureSentence)
{
    // A null result alone does not tell a missing file from one of the wrong width. An empty
    // wrongArchitecture is what separates the two, and the next test checks the filled case.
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
    EXPECT_TRUE(failure.wrongArchitecture.contains(QDir::toNativeSeparators(path)))
        << failure.wrongArchitecture.toStdString();
    EXPECT_TRUE(failure.wrongArchitecture.contains(needed)) << failure.wrongArchitecture.toStdString();
}

TEST(WindowsSaveTarget, SystemAnswersBeforeAnythingIsWritten)
{
    // The folder is new, so the first probe must create the file. The second probe uses the same
    // path and must report it as already there.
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
    // QString holds UTF-16 and wchar_t is 16 bits wide on Windows, so the cast is enough. The
    // temporary string lives until the call has returned.
    SetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(readOnly).utf16()),
                       FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(platform::probeSaveTarget(readOnly).error, ERROR_ACCESS_DENIED);
    // Windows refuses to delete a read-only file, so the attribute is cleared to let the scratch
    // folder be removed.
    SetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(readOnly).utf16()),
                       FILE_ATTRIBUTE_NORMAL);

    // An existing folder given as the target is refused by the system with the same error as the
    // read-only file.
    EXPECT_EQ(platform::probeSaveTarget(QFileInfo(fresh).absolutePath()).error, ERROR_ACCESS_DENIED);
    // The scratch helper makes just the outer folder, so missing/folder does not exist. The test
    // asks for some error, not for a certain one.
    EXPECT_NE(platform::probeSaveTarget(scratchPath(QStringLiteral("missing/folder/log.txt"))).error, 0);
}

TEST(WindowsRegionalSettings, SettingChangeOfTheRegionalSettingsIsAnnounced)
{
    // QCoreApplication keeps a reference to argc and uses argv as long as it lives, so both are
    // declared before it and outlive it.
    int argc = 1;
    char name[] = "platform_tests_windows";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    platform::watchRegionalSettings(application);

    // A filter on the application object sees events for other objects too. Returning false lets
    // them go on to their receivers, so counting changes nothing.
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
        // The zeroed message has no window; the area name in lParam is what tells one setting
        // change from another.
        MSG message{};
        message.message = WM_SETTINGCHANGE;
        message.lParam = reinterpret_cast<LPARAM>(area);
        QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &message,
                                                                nullptr);
        // Runs the event loop once, so that a change announced through a posted event is counted
        // before the next check.
        QCoreApplication::processEvents();
    };
    // Neither another area nor a null lParam may count as a regional change. The null case also
    // shows that the pointer is tested before it is read as a string.
    deliver(L"Environment");
    deliver(nullptr);
    EXPECT_EQ(counter.localeChanges, 0);
    deliver(L"intl");
    EXPECT_EQ(counter.localeChanges, 1);
}

// The user's regional formats read again when Windows announces a change:
// a changed single pattern, and another Format chosen as a whole.
namespace {

// Puts back what a test changed in the user's regional settings: the
// patterns set through SetLocaleInfo (Windows' own way to change one, which
// Wine also keeps in its running process), every value of the registry key
// the settings live in, and the process's format settings.
class RegionalSettingsRestorer {
public:
    RegionalSettingsRestorer()
    {
        DWORD count = 0;
        DWORD longestName = 0;
        DWORD largestData = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0, KEY_ALL_ACCESS, &key_) !=
            ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        if (RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                             &largestData, nullptr, nullptr) != ERROR_SUCCESS) {
            RegCloseKey(key_);
            key_ = nullptr;
            return;
        }
        std::vector<wchar_t> name(longestName + 1);
        std::vector<BYTE> data(largestData);
        for (DWORD index = 0; index < count; ++index) {
            DWORD nameLength = DWORD(name.size());
            DWORD dataSize = DWORD(data.size());
            DWORD type = 0;
            if (RegEnumValueW(key_, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize) !=
                ERROR_SUCCESS) {
                // Without the whole key the test could not put it back.
                RegCloseKey(key_);
                key_ = nullptr;
                saved_.clear();
                return;
            }
            saved_.push_back({std::wstring(name.data(), nameLength), type,
                              std::vector<BYTE>(data.begin(), data.begin() + dataSize)});
        }
    }

    // Patterns are put back in reverse, so a pattern changed several times ends at its first
    // value: after "d/M/y" and then "yyyyy-MM-dd", the list holds the original and "d/M/y", and
    // the original is written last. The registry values follow, because SetLocaleInfo writes to
    // the same key. The process's format settings come last.
    ~RegionalSettingsRestorer()
    {
        for (auto pattern = patterns_.rbegin(); pattern != patterns_.rend(); ++pattern)
            SetLocaleInfoW(LOCALE_USER_DEFAULT, pattern->first, pattern->second.c_str());
        if (key_ != nullptr) {
            for (const std::wstring &name : addedValues_)
                RegDeleteValueW(key_, name.c_str());
            for (const Value &value : saved_)
                RegSetValueExW(key_, value.name.c_str(), 0, value.type, value.data.data(), DWORD(value.data.size()));
            RegCloseKey(key_);
        }
        platform::setCurrentFormatSettings(formats_);
    }

    bool keyOpen() const { return key_ != nullptr; }

    // Changes one pattern as the regional settings do.
    bool setPattern(LCTYPE type, const wchar_t *value)
    {
        wchar_t old[256] = {};
        // Zero means the old pattern could not be read. Nothing is changed then, as it could not
        // be put back.
        if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, old, int(std::size(old))) == 0)
            return false;
        // Recorded before the change, so the old pattern is written back whatever the next call
        // returns.
        patterns_.emplace_back(type, old);
        return SetLocaleInfoW(LOCALE_USER_DEFAULT, type, value) != 0;
    }

    // Writes a value of the registry key straight.
    bool setValue(const wchar_t *name, const wchar_t *text)
    {
        if (key_ == nullptr)
            return false;
        // A name absent from the snapshot has no old value to return to, so it is noted and
        // deleted at the end.
        bool known = false;
        for (const Value &value : saved_)
            known = known || value.name == name;
        if (!known)
            addedValues_.emplace_back(name);
        // The registry counts bytes and includes the terminating zero: "en-US" gives (5 + 1) * 2 =
        // 12.
        const DWORD size = DWORD((std::wcslen(text) + 1) * sizeof(wchar_t));
        return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text), size) == ERROR_SUCCESS;
    }

private:
    // Type and bytes are kept as read, so values that are not strings are put back unchanged as
    // well.
    struct Value {
        std::wstring name;
        DWORD type;
        std::vector<BYTE> data;
    };
    // Null when there is no complete snapshot.
    HKEY key_ = nullptr;
    std::vector<Value> saved_;
    std::vector<std::wstring> addedValues_;
    std::vector<std::pair<LCTYPE, std::wstring>> patterns_;
    // Member initializers run before the constructor's body, so this holds the settings as they
    // were before the test changed anything.
    const platform::FormatSettings formats_ = platform::currentFormatSettings();
};

// The program's application object reads the formats again on
// QEvent::LocaleChange (app::Application::event); the test's does the same.
class AnnouncedChanges : public testing::Test {
protected:
    AnnouncedChanges() : application_(argc_, argv_)
    {
        platform::watchRegionalSettings(application_);
        application_.installEventFilter(&reload_);
    }

    // Windows' announcement of a change of the regional settings, handed to
    // the native filters as the window procedure of the program's window
    // hands it on; true once the event loop has had the formats read again.
    bool announce()
    {
        const int before = reload_.reloads;
        MSG message{};
        message.message = WM_SETTINGCHANGE;
        message.lParam = reinterpret_cast<LPARAM>(L"intl");
        QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &message,
                                                                nullptr);
        const QDeadlineTimer deadline(20000);
        while (reload_.reloads == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return reload_.reloads != before;
    }

    // Declared first, so it is built before the application and destroyed after it; the settings
    // are put back when no application is left to react.
    RegionalSettingsRestorer restorer_;

private:
    struct Reload : QObject {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::LocaleChange) {
                platform::reloadFormatSettings();
                ++reloads;
            }
            return false;
        }
        int reloads = 0;
    } reload_;
    // Static, because the application keeps using them after the constructor has returned.
    static inline int argc_ = 1;
    static inline char name_[] = "platform_tests_windows";
    static inline char *argv_[] = {name_, nullptr};
    QCoreApplication application_;
};

// Joins the patterns and names into one string, so a single comparison covers them and a failure
// prints both sides in full.
QString describe(const platform::LocalePatterns &p)
{
    QStringList parts{p.shortDate, p.longTime, p.shortTime, p.amText, p.pmText, p.decimalPoint};
    // A braced list must hold pointers of one type, so months and days have a loop each.
    for (const auto *names : {&p.shortMonthNames, &p.longMonthNames})
        parts << QStringList(names->begin(), names->end()).join(u',');
    for (const auto *names : {&p.shortDayNames, &p.longDayNames})
        parts << QStringList(names->begin(), names->end()).join(u',');
    return parts.join(u'|');
}

// The patterns are read from Windows itself; while the user's locale stays
// the one Qt met first, QLocale::system() is right, and both must read the
// same, the conversion of Windows' letters to Qt's included.
TEST(WindowsRegionalSettings, UserPatternsReadAsQtsSystemLocaleReadsThem)
{
    RegionalSettingsRestorer restorer;
    using Field = QString platform::LocalePatterns::*;
    // Each row pairs a Windows pattern with its Qt form: a single y becomes yy, five y's become
    // yyyy, gg is dropped but the space after it stays, and tt becomes AP. Quoted text and doubled
    // quotes pass through unchanged.
    const struct {
        LCTYPE type;
        const wchar_t *windows;
        Field field;
        const char16_t *qt;
    } rows[] = {
        {LOCALE_SSHORTDATE, L"d/M/y", &platform::LocalePatterns::shortDate, u"d/M/yy"},
        {LOCALE_SSHORTDATE, L"yyyyy-MM-dd", &platform::LocalePatterns::shortDate, u"yyyy-MM-dd"},
        {LOCALE_SSHORTDATE, L"gg yyyy.MM.dd", &platform::LocalePatterns::shortDate, u" yyyy.MM.dd"},
        {LOCALE_SSHORTDATE, L"'den' d MMMM yyyy", &platform::LocalePatterns::shortDate, u"'den' d MMMM yyyy"},
        {LOCALE_SSHORTDATE, L"dd''MM", &platform::LocalePatterns::shortDate, u"dd''MM"},
        {LOCALE_STIMEFORMAT, L"h:mm:ss tt", &platform::LocalePatterns::longTime, u"h:mm:ss AP"},
        {LOCALE_STIMEFORMAT, L"tt hh.mm.ss", &platform::LocalePatterns::longTime, u"AP hh.mm.ss"},
        {LOCALE_SSHORTTIME, L"H.mm", &platform::LocalePatterns::shortTime, u"H.mm"},
        {LOCALE_S1159, L"förm.", &platform::LocalePatterns::amText, u"förm."},
    };
    // Compared first with nothing changed, so a difference already in the user's own settings is
    // told apart from one caused by a row.
    EXPECT_EQ(describe(platform::userLocalePatterns()), describe(platform::localePatterns(QLocale::system())))
        << "as the user has them";
    // The rows build on each other: a pattern stays set until a later row replaces it or the
    // restorer puts the old one back.
    for (const auto &row : rows) {
        const std::string what = QString::fromWCharArray(row.windows).toStdString();
        ASSERT_TRUE(restorer.setPattern(row.type, row.windows)) << what;
        const platform::LocalePatterns read = platform::userLocalePatterns();
        EXPECT_EQ(read.*row.field, QStringView(row.qt).toString()) << what;
        // Besides the changed field, everything else must still agree with Qt's reading.
        EXPECT_EQ(describe(read), describe(platform::localePatterns(QLocale::system()))) << what;
    }
}

TEST_F(AnnouncedChanges, AChangedPatternIsReadAfterTheAnnouncement)
{
    const platform::FormatSettings before = platform::currentFormatSettings();
    ASSERT_TRUE(restorer_.setPattern(LOCALE_SSHORTDATE, L"dd.MM.yyyy"));
    ASSERT_TRUE(restorer_.setPattern(LOCALE_STIMEFORMAT, L"h:mm:ss tt"));
    EXPECT_EQ(platform::currentFormatSettings(), before) << "read again only when Windows announces the change";

    ASSERT_TRUE(announce());
    const platform::FormatSettings after = platform::currentFormatSettings();
    EXPECT_EQ(after.shortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(after.dateSeparator, u'.');
    EXPECT_EQ(after.longTimeFormat, "h:mm:ss AMPM");
}

// Another Format chosen as a whole: Windows writes the locale's name and
// number and its patterns into the user's key, then announces the change.
TEST_F(AnnouncedChanges, AnotherFormatIsReadAfterTheAnnouncement)
{
    struct Value {
        const wchar_t *name;
        const wchar_t *text;
    };
    struct Format {
        const wchar_t *name;
        std::vector<Value> values;
        const char *shortDate;
        QChar dateSeparator;
        const char *longTime;
        const char *am;
        const char *january;
        const char *sunday;
    };
    const Format english{L"en-US",
                         {{L"LocaleName", L"en-US"},
                          {L"Locale", L"00000409"},
                          {L"sShortDate", L"M/d/yyyy"},
                          {L"sTimeFormat", L"h:mm:ss tt"},
                          {L"sShortTime", L"h:mm tt"},
                          {L"s1159", L"AM"},
                          {L"s2359", L"PM"},
                          {L"sDate", L"/"},
                          {L"sTime", L":"},
                          {L"sDecimal", L"."}},
                         "M/d/yyyy",
                         u'/',
                         "h:mm:ss AMPM",
                         "AM",
                         "January",
                         "Sunday"};
    const Format swedish{L"sv-SE",
                         {{L"LocaleName", L"sv-SE"},
                          {L"Locale", L"0000041D"},
                          {L"sShortDate", L"yyyy-MM-dd"},
                          {L"sTimeFormat", L"HH:mm:ss"},
                          {L"sShortTime", L"HH:mm"},
                          {L"s1159", L"fm"},
                          {L"s2359", L"em"},
                          {L"sDate", L"-"},
                          {L"sTime", L":"},
                          {L"sDecimal", L","}},
                         "yyyy-MM-dd",
                         u'-',
                         "hh:mm:ss",
                         "fm",
                         "januari",
                         "söndag"};
    ASSERT_TRUE(restorer_.keyOpen());
    wchar_t started[LOCALE_NAME_MAX_LENGTH] = {};
    GetUserDefaultLocaleName(started, LOCALE_NAME_MAX_LENGTH);
    const Format &chosen = std::wstring(started) == english.name ? swedish : english;
    for (const Value &value : chosen.values)
        ASSERT_TRUE(restorer_.setValue(value.name, value.text)) << QString::fromWCharArray(value.name).toStdString();

    ASSERT_TRUE(announce());
    wchar_t now[LOCALE_NAME_MAX_LENGTH] = {};
    GetUserDefaultLocaleName(now, LOCALE_NAME_MAX_LENGTH);
    if (std::wstring(now) != chosen.name)
        GTEST_SKIP() << "this system keeps the user locale the process started with (Wine takes it from the "
                        "environment at the start), so the switch of the whole Format shows on Windows only";
    const platform::FormatSettings after = platform::currentFormatSettings();
    EXPECT_EQ(after.shortDateFormat, chosen.shortDate);
    EXPECT_EQ(after.dateSeparator, chosen.dateSeparator);
    EXPECT_EQ(after.longTimeFormat, chosen.longTime);
    EXPECT_EQ(after.timeAmString, QString::fromUtf8(chosen.am));
    EXPECT_EQ(after.longMonthNames[0], QString::fromUtf8(chosen.january));
    EXPECT_EQ(after.longDayNames[0], QString::fromUtf8(chosen.sunday));
}

}  // namespace
