#include "platform/regional_settings.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_database.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <windows.h>

namespace {

QString systemFolder()
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return QDir::fromNativeSeparators(QString::fromWCharArray(folder, int(length)));
}

}  // namespace

TEST(WindowsRegionalSettings, TheFormatsAreTheRegionalSettingsShortDateAndLongTime)
{
    const platform::RegionalFormatsSource source = platform::regionalFormatsSource();
    EXPECT_EQ(source.kind, platform::RegionalFormatsSource::Kind::NamedSettings);
    EXPECT_EQ(source.shortDateName, QString::fromUtf8("Kort datum"));
    EXPECT_EQ(source.longTimeName, QString::fromUtf8("Lång tid"));
    EXPECT_EQ(source.settingsPlace, QString::fromUtf8("Windows regionsinställningar"));
    EXPECT_TRUE(source.variable.isEmpty());
}

// Wine has no "Region" page: nothing is started then. With a stand-in in the
// system's folder under the page's name, control.exe from that folder loads
// it, as Windows' control.exe loads its own. Never run where the system has
// the page itself, which would open on the desktop.
TEST(WindowsRegionalSettings, OpenRegionalSettingsStartsTheSystemsControlPanelOnIntlCpl)
{
    const QString system = systemFolder();
    const QString page = system + QStringLiteral("/intl.cpl");
    if (QFileInfo::exists(page))
        GTEST_SKIP() << "the system has its own intl.cpl";
    EXPECT_FALSE(platform::openRegionalSettings()) << "no page to open";

    const QString folder = QDir(fbtest::scratchFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString marker = QDir(folder).filePath(QStringLiteral("opened.txt"));
    qputenv("DK_APPLET_MARKER", QDir::toNativeSeparators(marker).toUtf8());
    ASSERT_TRUE(QFile::copy(QStringLiteral(DK_REGIONAL_APPLET), page)) << page.toStdString();
    const bool opened = platform::openRegionalSettings();
    // The applet tells when control.exe has loaded it; the deadline only
    // keeps a broken start from hanging the run.
    QDeadlineTimer deadline(120000);
    while (opened && !QFileInfo::exists(marker) && !deadline.hasExpired())
        QThread::msleep(50);
    QFile file(marker);
    const bool read = file.open(QIODevice::ReadOnly);
    const QString commandLine = read ? QString::fromUtf8(file.readAll()) : QString();
    file.close();
    // Removed before the checks, so that a failure leaves no page behind;
    // control.exe may still hold it a moment after the applet wrote.
    while (!QFile::remove(page) && QFileInfo::exists(page) && !deadline.hasExpired())
        QThread::msleep(50);
    qunsetenv("DK_APPLET_MARKER");
    QDir(folder).removeRecursively();

    EXPECT_TRUE(opened);
    ASSERT_TRUE(read) << "control.exe did not load the page";
    EXPECT_TRUE(commandLine.contains(QStringLiteral("intl.cpl"), Qt::CaseInsensitive)) << commandLine.toStdString();
    EXPECT_TRUE(
        QDir::fromNativeSeparators(commandLine).contains(system + QStringLiteral("/control.exe"), Qt::CaseInsensitive))
        << commandLine.toStdString();
    EXPECT_FALSE(QFileInfo::exists(page));
}
