#include "platform/dynamic_library.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QUuid>

#include <gtest/gtest.h>

#include <windows.h>

namespace {

const QString kInstances = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Firebird Project\\Firebird Server\\Instances");

#if defined(_WIN64)
constexpr QSettings::Format kOwnView = QSettings::Registry64Format;
constexpr QSettings::Format kOtherView = QSettings::Registry32Format;
#else
constexpr QSettings::Format kOwnView = QSettings::Registry32Format;
constexpr QSettings::Format kOtherView = QSettings::Registry64Format;
#endif

// A Firebird installation as its installer records it, in one view of the
// registry, for the life of the object.
class RegisteredFirebird {
public:
    RegisteredFirebird(QSettings::Format view, const QString &folder) : view_(view)
    {
        QSettings instances(kInstances, view_);
        instances.setValue(QStringLiteral("DefaultInstance"), QDir::toNativeSeparators(folder) + u'\\');
    }
    ~RegisteredFirebird()
    {
        QSettings instances(kInstances, view_);
        instances.remove(QStringLiteral("DefaultInstance"));
    }

private:
    QSettings::Format view_;
};

// A name found nowhere, so that only the Firebird installation's client can
// answer for it.
QString nameFoundNowhere()
{
    return QStringLiteral("client-%1.dll").arg(QUuid::createUuid().toString(QUuid::Id128));
}

}  // namespace

// The program reads the Firebird that the registry names in the view of its
// own width: the other width's Firebird (for a 64-bit program, the one under
// WOW6432Node) has a client that this program cannot load. First the other
// view, then the program's own: a client once loaded would answer for the
// name fbclient.dll from then on.
TEST(RegisteredFirebirdClient, OnlyInTheProgramsOwnViewOfTheRegistry)
{
    const QString folder = QDir(fbtest::scratchFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A library of the program's own width under the client's name.
    ASSERT_TRUE(QFile::copy(QStringLiteral(DK_LOADABLE_DLL), QDir(folder).filePath(QStringLiteral("fbclient.dll"))));
    {
        const RegisteredFirebird otherWidth(kOtherView, folder);
        EXPECT_EQ(platform::DynamicLibrary::load(nameFoundNowhere()), nullptr)
            << "the client of a Firebird registered for the other width was taken";
    }
    {
        const RegisteredFirebird ownWidth(kOwnView, folder);
        EXPECT_NE(platform::DynamicLibrary::load(nameFoundNowhere()), nullptr)
            << "the client of the Firebird registered for the program's width was not taken";
    }
}
