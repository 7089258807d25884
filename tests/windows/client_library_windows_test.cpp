#include "platform/dynamic_library.h"
#include "platform/os.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// A folder of its own below the scratch folder.
QString newFolder()
{
    const QString folder = QDir(fbtest::scratchFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(folder);
    return folder;
}

// Makes a folder the working folder for the life of the object.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString &folder) : previous_(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~WorkingFolder() { QDir::setCurrent(previous_); }

private:
    QString previous_;
};

}  // namespace

// Anyone may put a DLL into the folder a program is started in (a download
// folder, a share): a library asked for by name must never come from there.
TEST(WindowsClientLibrary, NeverFromTheWorkingFolder)
{
    const QString folder = newFolder();
    const QString name = QStringLiteral("planted-client-%1.dll").arg(GetCurrentProcessId());
    ASSERT_TRUE(QFile::copy(QStringLiteral(DK_LOADABLE_DLL), QDir(folder).filePath(name)));
    {
        // The file is one that loads when asked for by its full path ...
        ASSERT_NE(platform::DynamicLibrary::load(QDir(folder).filePath(name)), nullptr);
    }
    const QString otherName = QStringLiteral("planted-other-%1.dll").arg(GetCurrentProcessId());
    ASSERT_TRUE(QFile::copy(QStringLiteral(DK_LOADABLE_DLL), QDir(folder).filePath(otherName)));
    WorkingFolder working(folder);
    // ... but not by its name from the working folder.
    platform::DynamicLibrary::LoadFailure failure;
    EXPECT_EQ(platform::DynamicLibrary::load(otherName, &failure), nullptr);
}

// A library that is there but fails for a reason of its own is named with
// the system's reason, after which the user can act.
TEST(WindowsClientLibrary, ALibraryThatFailsToLoadIsNamedWithTheSystemsReason)
{
    const QString folder = newFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("gds32.dll"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DK_NEEDS_MISSING_DLL), path));
    platform::DynamicLibrary::LoadFailure failure;
    EXPECT_EQ(platform::DynamicLibrary::load(path, &failure), nullptr);
    EXPECT_TRUE(failure.wrongArchitecture.isEmpty()) << failure.wrongArchitecture.toStdString();
    EXPECT_TRUE(failure.reason.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")))
        << failure.reason.toStdString();
    EXPECT_TRUE(failure.reason.endsWith(QStringLiteral("(%1)").arg(ERROR_MOD_NOT_FOUND)))
        << failure.reason.toStdString();
}

// A library that is not there at all says nothing more than that.
TEST(WindowsClientLibrary, AMissingLibraryHasNoReason)
{
    platform::DynamicLibrary::LoadFailure failure;
    EXPECT_EQ(platform::DynamicLibrary::load(QDir(newFolder()).filePath(QStringLiteral("gds32.dll")), &failure),
              nullptr);
    EXPECT_TRUE(failure.reason.isEmpty()) << failure.reason.toStdString();
}

namespace {

// The system's text for code with every insert filled with the file's name,
// as FormatMessage fills them from an argument list (the reference the
// loader's text is held against), trimmed as the program trims it.
QString filledSystemText(DWORD code, const std::wstring &fileName)
{
    std::vector<DWORD_PTR> arguments(99, reinterpret_cast<DWORD_PTR>(fileName.c_str()));
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr, code, 0,
        reinterpret_cast<wchar_t *>(&buffer), 0, reinterpret_cast<va_list *>(arguments.data()));
    QString text = length > 0 ? QString::fromWCharArray(buffer, int(length)) : QString();
    LocalFree(buffer);
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u'.'))
        text.chop(1);
    return text;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// A damaged client under the client's name (a text file renamed, a library
// cut short by a copy, an empty file) is named with its full path, the
// system's whole reason with the file in its place, and the system's code.
TEST(WindowsClientLibrary, ADamagedLibraryIsNamedWithTheSystemsWholeReason)
{
    const QByteArray library = fileBytes(QStringLiteral(DK_LOADABLE_DLL));
    ASSERT_GT(library.size(), 4096);
    const struct {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"a text file", QByteArrayLiteral("[COMMON]\r\nDatabaseName=C:\\Data\\tovek.fdb\r\n")},
        {"a truncated library", library.left(1024)},
        {"an empty file", QByteArray()},
    };
    for (const auto &row : rows) {
        const QString path = QDir(newFolder()).filePath(QStringLiteral("gds32.dll"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << row.name;
            file.write(row.bytes);
        }
        const QString native = QDir::toNativeSeparators(path);
        // What the system says of this file when it is loaded.
        ASSERT_EQ(LoadLibraryExW(reinterpret_cast<const wchar_t *>(native.utf16()), nullptr,
                                 LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32),
                  nullptr)
            << row.name;
        const DWORD code = GetLastError();
        const QString reason = filledSystemText(code, L"gds32.dll");
        ASSERT_FALSE(reason.isEmpty()) << row.name << ": the system has no text for " << code;

        platform::DynamicLibrary::LoadFailure failure;
        EXPECT_EQ(platform::DynamicLibrary::load(path, &failure), nullptr) << row.name;
        EXPECT_TRUE(failure.wrongArchitecture.isEmpty()) << row.name << ": " << failure.wrongArchitecture.toStdString();
        EXPECT_EQ(failure.reason, QStringLiteral("%1: %2 (%3)").arg(native, reason, QString::number(code))) << row.name;
        EXPECT_FALSE(failure.reason.contains(u'%')) << row.name << ": " << failure.reason.toStdString();
    }
}

// A text of the system's with an insert and no file to put there says it
// without the insert.
TEST(WindowsClientLibrary, ASystemTextWithoutItsFileLeavesTheInsertOut)
{
    const QString text = platform::systemErrorText(ERROR_BAD_EXE_FORMAT);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(u'%')) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("  "))) << text.toStdString();
    EXPECT_FALSE(text.endsWith(u'.') || text.back().isSpace()) << text.toStdString();
}
