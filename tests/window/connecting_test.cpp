#include "check/check_runner.h"
#include "tests/support/observed_client.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_events.h"
#include "tests/support/slow_table.h"
#include "tests/support/test_database.h"
#include "tests/window/form_fixture.h"
#include "tests/window/run_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using fbtest::kEventWaitMs;
using fbtest::kStopBoundMs;
using window::MainWindow;

// Compared with the whole label, so the window's text must match it to the last character, the
// ellipsis included.
const QString kConnecting = QStringLiteral("Ansluter till databasen …");

// A database the window's attach finds, which the tests hold at the attach.
QByteArray settingsFor(const fbtest::TestDatabase &database)
{
    return "[COMMON]\r\nDatabaseName=" + database.path().toUtf8() + "\r\n";
}

// The window's attach goes on the runner's thread, whose client waits as on
// a server that never answers: the window answers meanwhile, says that it
// connects, and each way of stopping ends the attach at once, leaving it to
// the client.
TEST(Connecting, TheWindowAttachesOnItsRunnersThreadAndEveryStopEndsItAtOnce)
{
    fbtest::TestDatabase database;
    database.disconnect();
    for (const char *how : {"Stoppa", "Escape", "closing the window"}) {
        guitest::HeldAttach held;
        guitest::FormFixture fixture;
        fixture.options.clientLibraryName = platform::defaultClientLibraryName();
        fixture.writeSettings(settingsFor(database));
        std::vector<guitest::SeenBox> boxes;
        qint64 stopMs = -1;
        int leftWaiting = -1;
        boxes = guitest::closingBoxes([&] {
            fixture.form = std::make_unique<MainWindow>(fixture.options);
            MainWindow &form = *fixture.form;
            form.show();
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form)) << how;
            ASSERT_TRUE(QTest::qWaitFor([&] { return held.reached() && form.progressLabel->text() == kConnecting; },
                                        kEventWaitMs))
                << how << ": " << form.progressLabel->text().toStdString();
            EXPECT_FALSE(held.onTheWindowsThread()) << how;
            EXPECT_TRUE(form.runInProgress()) << how;
            EXPECT_EQ(form.runButton->text(), "Stoppa") << how;
            QElapsedTimer sinceStop;
            sinceStop.start();
            if (QByteArray(how) == "Stoppa")
                QTest::mouseClick(form.runButton, Qt::LeftButton);
            else if (QByteArray(how) == "Escape")
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                form.close();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !form.runInProgress() && !form.progressLabel->text().startsWith(u"Ansluter"); },
                kEventWaitMs))
                << how;
            stopMs = sinceStop.elapsed();
            leftWaiting = check::CheckRunner::callsLeftBehind();
        });
        MainWindow &form = *fixture.form;
        std::printf("%s ended the attach in %lld ms\n", how, static_cast<long long>(stopMs));
        // The attach still waits: the window did not wait for it.
        EXPECT_EQ(leftWaiting, 1) << how;
        EXPECT_LT(stopMs, kStopBoundMs) << how;
        EXPECT_TRUE(boxes.empty()) << how << ": " << boxes.front().text.toStdString();
        EXPECT_EQ(form.runButton->text(), "Kör") << how;
        EXPECT_EQ(form.progressLabel->text(), "") << how;
        EXPECT_FALSE(form.controller().attachSucceeded()) << how;
        if (QByteArray(how) == "closing the window")
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, kEventWaitMs)) << how;
        else
            EXPECT_TRUE(form.isVisible()) << how;
        // The attach left behind ends once its client does.
        held.release();
        EXPECT_TRUE(QTest::qWaitFor([] { return check::CheckRunner::callsLeftBehind() == 0; }, kEventWaitMs)) << how;
    }
}

// "Kör" attaches on the run's thread too, where the attach at start did not
// give a connection.
TEST(Connecting, KorAttachesAgainAndStoppaEndsThatAtOnce)
{
    fbtest::TestDatabase database;
    database.disconnect();
    guitest::FormFixture fixture;
    fixture.options.clientLibraryName = platform::defaultClientLibraryName();
    fixture.writeSettings(settingsFor(database));
    {
        // The attach at start, stopped: its connection does not come back.
        guitest::HeldAttach atStart;
        fixture.form = std::make_unique<MainWindow>(fixture.options);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return atStart.reached() && fixture.form->progressLabel->text() == kConnecting; }, kEventWaitMs));
        fixture.form->runButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.form->runInProgress(); }, kEventWaitMs));
        atStart.release();
        ASSERT_TRUE(QTest::qWaitFor([] { return check::CheckRunner::callsLeftBehind() == 0; }, kEventWaitMs));
    }
    MainWindow &form = *fixture.form;
    guitest::showFindingFromBefore(*form.findingsView);

    guitest::HeldAttach again;
    qint64 stopMs = -1;
    int leftWaiting = -1;
    const auto boxes = guitest::closingBoxes([&] {
        EXPECT_TRUE(guitest::runToEnd(form, [&] {
            form.runButton->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return again.reached() && form.progressLabel->text() == kConnecting; },
                                        kEventWaitMs))
                << form.progressLabel->text().toStdString();
            EXPECT_FALSE(again.onTheWindowsThread());
            EXPECT_EQ(form.runButton->text(), "Stoppa");
            QElapsedTimer sinceStop;
            sinceStop.start();
            form.runButton->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form.runInProgress(); }, kEventWaitMs));
            stopMs = sinceStop.elapsed();
            leftWaiting = check::CheckRunner::callsLeftBehind();
        }));
    });
    EXPECT_TRUE(boxes.empty());
    // "Stoppa" ended the run while its attach still waited.
    EXPECT_EQ(leftWaiting, 1);
    EXPECT_LT(stopMs, kStopBoundMs);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Stoppad efter 0:0[0-9]$")).match(form.progressLabel->text()).hasMatch())
        << form.progressLabel->text().toStdString();
    EXPECT_EQ(form.runButton->text(), "Kör");
    // The log stays as it was: the run never began.
    EXPECT_EQ(guitest::logLines(*form.findingsView), guitest::linesFromBefore());
    again.release();
    EXPECT_TRUE(QTest::qWaitFor([] { return check::CheckRunner::callsLeftBehind() == 0; }, kEventWaitMs));
}

// The window destroyed in the middle of a run, or of its attach: the run
// owns what its thread uses, so nothing it touches goes before it ends,
// whatever order the window's members go in.
TEST(Connecting, TheWindowDestroyedInTheMiddleOfARunOrOfItsAttach)
{
    guitest::TestFormats formats;
    fbtest::TestDatabase database;
    fbtest::addSlowTable(database);
    {
        // Inside the slow table's fetch, which takes the engine hours.
        fbtest::ObservedClient client;
        ASSERT_TRUE(client.usable());
        guitest::FormFixture fixture;
        fixture.options.clientLibraryName = fbtest::ObservedClient::libraryName();
        fixture.writeSettings(settingsFor(database));
        MainWindow &form = fixture.create();
        ASSERT_TRUE(form.controller().attachSucceeded());
        form.runButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.fetchesUnderWay("from B_SLOW") > 0; }, kEventWaitMs));
        ASSERT_TRUE(form.runInProgress());
        fixture.form.reset();
        // The run ended, as only a stop ends it, and its thread is joined.
        EXPECT_TRUE(check::CheckRunner::waitForEveryRun(0));
        EXPECT_EQ(client.fetchesUnderWay("from B_SLOW"), 0);
    }
    {
        guitest::HeldAttach held;
        guitest::FormFixture fixture;
        fixture.options.clientLibraryName = platform::defaultClientLibraryName();
        fixture.writeSettings(settingsFor(database));
        fixture.form = std::make_unique<MainWindow>(fixture.options);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return held.reached() && fixture.form->progressLabel->text() == kConnecting; }, kEventWaitMs));
        ASSERT_TRUE(fixture.form->runInProgress());
        fixture.form.reset();
        // Gone without waiting for the attach, which then goes on alone.
        EXPECT_EQ(check::CheckRunner::callsLeftBehind(), 1);
        held.release();
        EXPECT_TRUE(QTest::qWaitFor([] { return check::CheckRunner::callsLeftBehind() == 0; }, kEventWaitMs));
    }
    // The database takes a new attachment: the runs gave their own back.
    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    EXPECT_TRUE(form.controller().attachSucceeded());
}

}  // namespace
