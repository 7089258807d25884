#include "platform/dynamic_library.h"
#include "platform/os.h"
#include "platform/regional_settings.h"
#include "platform/save_target.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_database.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <windows.h>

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
