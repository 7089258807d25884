#include "check/check_runner.h"
#include "tests/support/qt_printers.h"
#include "tests/support/silent_server.h"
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

using window::MainWindow;

const QString kConnecting = QStringLiteral("Ansluter till databasen …");

// The window's attach goes on the runner's thread, whose client waits on
// a server that never answers: the window answers meanwhile, says that it
// connects, and each way of stopping ends the attach at once.
TEST(Connecting, TheWindowAttachesOnItsRunnersThreadAndEveryStopEndsItAtOnce)
{
    fbtest::SilentServer server;
    ASSERT_TRUE(server.listening());
    for (const char *how : {"Stoppa", "Escape", "closing the window"}) {
        guitest::FormFixture fixture;
        fixture.options.clientLibraryName = platform::defaultClientLibraryName();
        fixture.writeSettings("[COMMON]\r\nDatabaseName=" + server.databaseName().toUtf8() +
                              "\r\n[PASSWORD]\r\nSYSDBA=x\r\n");
        std::vector<guitest::SeenBox> boxes;
        qint64 stopMs = -1;
        boxes = guitest::closingBoxes([&] {
            QElapsedTimer made;
            made.start();
            fixture.form = std::make_unique<MainWindow>(fixture.options);
            MainWindow &form = *fixture.form;
            EXPECT_LT(made.elapsed(), 1000) << how << ": the window waited for the attach";
            form.show();
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form)) << how;
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.progressLabel->text() == kConnecting; }, 10000))
                << how << ": " << form.progressLabel->text().toStdString();
            EXPECT_TRUE(form.runInProgress()) << how;
            EXPECT_EQ(form.runButton->text(), "Stoppa") << how;
            // The client is well inside its attach.
            QTest::qWait(300);
            ASSERT_TRUE(form.runInProgress()) << how;
            QElapsedTimer sinceStop;
            sinceStop.start();
            if (QByteArray(how) == "Stoppa")
                QTest::mouseClick(form.runButton, Qt::LeftButton);
            else if (QByteArray(how) == "Escape")
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                form.close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form.runInProgress() && !form.progressLabel->text().startsWith(u"Ansluter"); }, 10000)) << how;
            stopMs = sinceStop.elapsed();
        });
        MainWindow &form = *fixture.form;
        std::printf("%s ended the attach in %lld ms\n", how, static_cast<long long>(stopMs));
        EXPECT_GE(stopMs, 0) << how;
        EXPECT_LT(stopMs, 1000) << how;
        EXPECT_TRUE(boxes.empty()) << how << ": " << boxes.front().text.toStdString();
        EXPECT_EQ(form.runButton->text(), "Kör") << how;
        EXPECT_EQ(form.progressLabel->text(), "") << how;
        EXPECT_FALSE(form.controller().isConnected()) << how;
        if (QByteArray(how) == "closing the window")
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 1000)) << how;
        else
            EXPECT_TRUE(form.isVisible()) << how;
    }
    // Each attach left behind ends once its client gives up.
    EXPECT_TRUE(QTest::qWaitFor([] { return check::CheckRunner::attachesLeftBehind() == 0; }, 60000));
}

// "Kör" attaches on the run's thread too, where the attach at start failed.
TEST(Connecting, KorAttachesAgainAndStoppaEndsThatAtOnce)
{
    fbtest::SilentServer server;
    ASSERT_TRUE(server.listening());
    guitest::FormFixture fixture;
    fixture.options.clientLibraryName = platform::defaultClientLibraryName();
    fixture.writeSettings("[COMMON]\r\nDatabaseName=" + server.databaseName().toUtf8() + "\r\n");
    fixture.form = std::make_unique<MainWindow>(fixture.options);
    MainWindow &form = *fixture.form;
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.progressLabel->text() == kConnecting; }, 10000));
    form.runButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.runInProgress(); }, 1000));
    form.findingsView->appendLines({QStringLiteral("kept from before")});

    qint64 stopMs = -1;
    const auto boxes = guitest::closingBoxes([&] {
        EXPECT_TRUE(guitest::runToEnd(form, [&] {
            form.runButton->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.progressLabel->text() == kConnecting; }, 10000))
                << form.progressLabel->text().toStdString();
            EXPECT_EQ(form.runButton->text(), "Stoppa");
            QTest::qWait(300);
            QElapsedTimer sinceStop;
            sinceStop.start();
            form.runButton->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form.runInProgress(); }, 10000));
            stopMs = sinceStop.elapsed();
        }));
    });
    EXPECT_TRUE(boxes.empty());
    EXPECT_GE(stopMs, 0);
    EXPECT_LT(stopMs, 1000);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Stoppad efter 0:0[0-9]$")).match(form.progressLabel->text()).hasMatch())
        << form.progressLabel->text().toStdString();
    EXPECT_EQ(form.runButton->text(), "Kör");
    // The log stays as it was: the run never began.
    EXPECT_EQ(guitest::logLines(*form.findingsView), QStringList{QStringLiteral("kept from before")});
    EXPECT_TRUE(QTest::qWaitFor([] { return check::CheckRunner::attachesLeftBehind() == 0; }, 60000));
}

// The window destroyed in the middle of a run, or of its attach: the run
// owns what its thread uses, so nothing it touches goes before it ends,
// whatever order the window's members go in.
TEST(Connecting, TheWindowDestroyedInTheMiddleOfARunOrOfItsAttach)
{
    guitest::TestFormats formats;
    fbtest::TestDatabase database;
    fbtest::addSlowTable(database);
    fbtest::SilentServer server;
    ASSERT_TRUE(server.listening());
    for (const bool attaching : {false, true}) {
        const char *name = attaching ? "attaching" : "reading the slow table";
        guitest::FormFixture fixture;
        fixture.options.clientLibraryName = platform::defaultClientLibraryName();
        fixture.writeSettings("[COMMON]\r\nDatabaseName=" +
                              (attaching ? server.databaseName() : database.path()).toUtf8() + "\r\n");
        fixture.form = std::make_unique<MainWindow>(fixture.options);
        MainWindow &form = *fixture.form;
        if (attaching) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.progressLabel->text() == kConnecting; }, 10000)) << name;
        } else {
            ASSERT_TRUE(guitest::FormFixture::waitForStartUp(form)) << name;
            ASSERT_TRUE(form.controller().isConnected()) << name;
            form.runButton->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.progressLabel->text().startsWith(u"Tabell 2 av 2"); }, 30000))
                << name << ": " << form.progressLabel->text().toStdString();
        }
        QTest::qWait(300);
        ASSERT_TRUE(form.runInProgress()) << name;
        QElapsedTimer clock;
        clock.start();
        fixture.form.reset();
        const qint64 destroyedMs = clock.elapsed();
        std::printf("destroyed while %s in %lld ms\n", name, static_cast<long long>(destroyedMs));
        EXPECT_LT(destroyedMs, 1500) << name;
    }
    // The database takes a new attachment: the run gave its own back.
    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    EXPECT_TRUE(form.controller().isConnected());
    EXPECT_TRUE(QTest::qWaitFor([] { return check::CheckRunner::attachesLeftBehind() == 0; }, 60000));
}

}  // namespace
