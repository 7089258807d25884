#include "platform/dynamic_library.h"
#include "platform/os.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <windows.h>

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
