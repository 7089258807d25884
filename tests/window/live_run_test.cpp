/*
 * Runs the check from the main window against real databases and watches the list, the band's text
 * and the run button, during the run and after it. runToEnd drives a run to its end while the
 * test's own steps act on it; a RunHold stops the run at a chosen row so that the view can be
 * examined there, and must be released for the run to finish. closingBoxes goes around a run that
 * may open a modal box, which would otherwise wait for a user. The Reconnect tests run twice in
 * one window, with the database or server changed in between.
 */
#include "check/run_hold.h"
#include "tests/support/observed_client.h"
#include "tests/support/own_server.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_events.h"
#include "tests/support/slow_table.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"
#include "tests/window/form_fixture.h"
#include "tests/window/run_support.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using check::RunHold;
using check::RunPoint;
using fbtest::kEventWaitMs;
using fbtest::kStopBoundMs;
using window::MainWindow;

using guitest::fillWithFindings;
using guitest::TestFormats;

// The row of the view at its bottom edge: the last line in view.
int lastRowInView(const MainWindow &form)
{
    // Probes upward from the lowest pixel line, so empty space under a short list is skipped: with
    // rows ending at 150 in a viewport 200 high, y 199 to 150 find nothing and 149 gives the last
    // row. A row cut off by the edge counts as in view; an empty list gives -1.
    const QWidget *viewport = form.findingsView->viewport();
    for (int y = viewport->height() - 1; y >= 0; --y) {
        const QModelIndex index = form.findingsView->indexAt(QPoint(5, y));
        if (index.isValid())
            return index.row();
    }
    return -1;
}

// Anchors the pattern at both ends, so the band's text must match as a whole and surplus words
// before or after it fail.
QRegularExpression exactly(const QString &pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// The run is held twice in the middle of its table: the lines read so far
// show then, the newest in view, and the band tells how far the run is.
TEST(LiveRun, LinesShowAsTheyComeWithTheNewestInViewAndTheBandTellsHowFar)
{
    guitest::ensureApplication();
    TestFormats formats;
    fbtest::TestDatabase database;
    fillWithFindings(database, 300);
    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    ASSERT_TRUE(form.controller().attachSucceeded());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const QLocale locale = QLocale::system();
    // Matches for example "Tabell 1 av 1 · 100 rader · 100 felaktiga datum · 0:01". The system's
    // group separator is allowed among the digits, escaped because it may be a character with a
    // meaning in patterns.
    const QRegularExpression running =
        exactly(QStringLiteral("Tabell 1 av 1 · [0-9%1]+ rad(er)? · [0-9%1]+ felaktiga? datum · 0:[0-9]{2}")
                    .arg(QRegularExpression::escape(locale.groupSeparator())));
    // More rows than a screen shows, whatever its height.
    RunHold atRow100(RunPoint::RowFetch, QStringLiteral("BIG"), 100);
    // Both holds must exist before the click: made only after the first release, this one could
    // come too late, with the run already past row 200.
    RunHold atRow200(RunPoint::RowFetch, QStringLiteral("BIG"), 200);
    ASSERT_TRUE(guitest::runToEnd(form, [&] {
        form.runButton->click();
        for (const auto &[hold, rows] : {std::pair{&atRow100, 100}, std::pair{&atRow200, 200}}) {
            // What the view shows, not what the log holds.
            const bool shown = QTest::qWaitFor(
                [&] {
                    // The run can reach the hold before the view has caught up, so all four
                    // conditions are polled together while the event loop delivers the lines. Rows
                    // count from 0, so with 100 lines the last in view is 99.
                    return hold->reached() && form.findingsView->model()->rowCount() == rows &&
                           lastRowInView(form) == rows - 1 && running.match(form.progressLabel->text()).hasMatch();
                },
                kEventWaitMs);
            EXPECT_TRUE(shown) << rows << " rows read: " << form.findingsView->model()->rowCount() << " shown, row "
                               << lastRowInView(form) << " in view, " << form.progressLabel->text().toStdString();
            EXPECT_TRUE(form.runInProgress()) << rows;
            // Reached even when the wait failed, since EXPECT does not leave the loop; a run left
            // held could not come to its end.
            hold->release();
        }
    }));

    EXPECT_TRUE(exactly(QStringLiteral("Klar på [0-9]+%1[0-9] s: 1 tabell, 300 rader, 300 felaktiga datum")
                            .arg(QRegularExpression::escape(locale.decimalPoint())))
                    .match(form.progressLabel->text())
                    .hasMatch())
        << form.progressLabel->text().toStdString();
    EXPECT_EQ(form.progressBar->value(), form.progressBar->maximum());
    EXPECT_EQ(form.findingsView->model()->rowCount(), 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastRowInView(form) == 299; }, kEventWaitMs)) << lastRowInView(form);
}

// The user scrolls back to the first lines while the run is held; the lines
// read after that do not move the view.
TEST(LiveRun, AViewScrolledUpToReadStaysWhereItIs)
{
    guitest::ensureApplication();
    TestFormats formats;
    fbtest::TestDatabase database;
    fillWithFindings(database, 300);
    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QScrollBar *bar = form.findingsView->verticalScrollBar();
    RunHold atRow100(RunPoint::RowFetch, QStringLiteral("BIG"), 100);
    RunHold atRow200(RunPoint::RowFetch, QStringLiteral("BIG"), 200);
    bool scrolledUp = false;
    int valueAtRow200 = -1;
    ASSERT_TRUE(guitest::runToEnd(form, [&] {
        form.runButton->click();
        // Waits until there is something to scroll: with maximum() at 0 the bar would stand at 0
        // anyway and the later checks would prove nothing.
        scrolledUp = QTest::qWaitFor(
            [&] { return atRow100.reached() && form.findingsView->model()->rowCount() == 100 && bar->maximum() > 0; },
            kEventWaitMs);
        bar->setValue(0);  // the user goes back to the first lines
        atRow100.release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return atRow200.reached() && form.findingsView->model()->rowCount() == 200; },
                                    kEventWaitMs));
        valueAtRow200 = bar->value();
        atRow200.release();
    }));
    // Checked only after the run, because an ASSERT inside the lambda would leave it at once with
    // the holds not yet released.
    ASSERT_TRUE(scrolledUp) << "no lines to scroll during the run";
    EXPECT_EQ(valueAtRow200, 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(form.findingsView->model()->rowCount(), 300);
}

// Inside the slow table's fetch, which takes the engine hours, "Stoppa" and
// Escape end the run.
TEST(LiveRun, StoppaAndEscapeStopARunWithinASecond)
{
    guitest::ensureApplication();
    TestFormats formats;
    fbtest::TestDatabase database;
    fbtest::addSlowTable(database);
    for (const char *how : {"Stoppa", "Escape"}) {
        fbtest::ObservedClient client;
        ASSERT_TRUE(client.usable()) << how;
        guitest::FormFixture fixture;
        // The library name and the settings file must both be in place before create, which is
        // when the window reads them.
        fixture.options.clientLibraryName = fbtest::ObservedClient::libraryName();
        fixture.writeSettings("[COMMON]\r\nDatabaseName=" + database.path().toUtf8() + "\r\n");
        MainWindow &form = fixture.create();
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form)) << how;
        EXPECT_EQ(form.runButton->text(), "Kör") << how;

        QElapsedTimer sinceStop;
        ASSERT_TRUE(guitest::runToEnd(
            form,
            [&] {
                form.runButton->click();
                // Waits until the fetch is under way, so the stop arrives while the engine is busy
                // and not between two tables.
                ASSERT_TRUE(QTest::qWaitFor([&] { return client.fetchesUnderWay("from B_SLOW") > 0; }, kEventWaitMs))
                    << how;
                EXPECT_EQ(form.runButton->text(), "Stoppa") << how;
                EXPECT_TRUE(form.runButton->isEnabled()) << how;
                sinceStop.start();
                // Compared as a QByteArray because == on two char pointers would compare
                // addresses, not the words.
                if (QByteArray(how) == "Stoppa")
                    QTest::mouseClick(form.runButton, Qt::LeftButton);
                else
                    QTest::keyClick(&form, Qt::Key_Escape);
            },
            kEventWaitMs))
            << how;
        // A failed ASSERT in the lambda returns from the lambda only. The timer is then not
        // started, and isValid() ends the test here before elapsed() is used.
        ASSERT_TRUE(sinceStop.isValid()) << how;
        EXPECT_LT(sinceStop.elapsed(), kStopBoundMs) << how;
        EXPECT_TRUE(exactly("Stoppad efter 0:0[0-9]").match(form.progressLabel->text()).hasMatch())
            << how << ": " << form.progressLabel->text().toStdString();
        EXPECT_EQ(form.runButton->text(), "Kör") << how;
        // In the Reconnect tests a single finding gives three lines, the last being "Klar."; a
        // stopped run lacks that one, so 3001 is 3000 findings and one line more.
        EXPECT_EQ(guitest::logLines(*form.findingsView).size(), 3001) << how;  // A_SMALL's lines stay; no "Klar."
        EXPECT_FALSE(guitest::logLines(*form.findingsView).contains(QStringLiteral("Klar."))) << how;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << how;
        // Escape outside a run does nothing.
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.runInProgress()) << how;
    }
}

TEST(LiveRun, TheBandNamesTheTableWhereAnErrorEndedTheRun)
{
    guitest::ensureApplication();
    TestFormats formats;
    fbtest::TestDatabase::Options dialect3;
    dialect3.dialect = 3;
    fbtest::TestDatabase database(dialect3);
    // The quoted name with a space and small letters needs dialect 3; in dialect 1 double quotes
    // enclose a string, not a name.
    database.execute({"create table AAA (D timestamp)", "insert into AAA values ('2014-06-05 09:30:00')",
                      "create table \"Odd name\" (D timestamp)"});
    database.disconnect();
    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    const auto boxes = guitest::closingBoxes([&] { EXPECT_TRUE(guitest::runToEnd(form)); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(form.progressLabel->text(), "Avbruten av ett fel i tabellen Odd name");
    EXPECT_EQ(form.runButton->text(), "Kör");
}

// "Kör" attaches again where the connection is not open or was lost, with
// the settings read at start.
TEST(Reconnect, AfterTheDatabaseFileAppears)
{
    guitest::ensureApplication();
    TestFormats formats;
    guitest::FormFixture fixture;
    // The same file is named in two ways: by its full path for the window, and relative to the
    // scratch folder for TestDatabase, which creates it later.
    const QString relative = QDir(fbtest::scratchFolder()).relativeFilePath(fixture.folder.file("senare.fdb"));
    MainWindow &form = fixture.createOn(fixture.folder.file(QStringLiteral("senare.fdb")));
    ASSERT_EQ(fixture.startupBoxes.size(), 1u);
    EXPECT_FALSE(form.controller().attachSucceeded());

    // Still missing: the box gives the client's reason again.
    auto boxes = guitest::closingBoxes([&] { EXPECT_TRUE(guitest::runToEnd(form)); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.front().text.contains("senare.fdb")) << boxes.front().text.toStdString();

    fbtest::TestDatabase::Options options;
    options.fileName = relative;
    fbtest::TestDatabase database(options);
    database.execute({"create table T (D date)", "insert into T values ('2014-06-05 09:30:00')"});
    database.disconnect();
    boxes = guitest::closingBoxes([&] { EXPECT_TRUE(guitest::runToEnd(form)); });
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_TRUE(form.controller().attachSucceeded());
    EXPECT_EQ(guitest::logLines(*form.findingsView).size(), 3);
    EXPECT_EQ(guitest::logLines(*form.findingsView).last(), "Klar.");
}

TEST(Reconnect, AfterTheServerWasRestarted)
{
    guitest::ensureApplication();
    TestFormats formats;
    // Declared before the server so that it is destroyed after it: the folder is removed only once
    // the server object is gone.
    guitest::ScratchFolder serverFolder;
    fbtest::OwnServer server(serverFolder.file(QStringLiteral("server")));
    ASSERT_TRUE(server.started());
    fbtest::TestDatabase::Options options;
    options.serverAddress = server.address();
    options.password = server.password();
    fbtest::TestDatabase database(options);
    database.execute({"create table T (D date)", "insert into T values ('2014-06-05 09:30:00')"});
    database.disconnect();

    guitest::FormFixture fixture;
    MainWindow &form =
        fixture.createOn(database.connectionName(), "[PASSWORD]\r\nSYSDBA=" + server.password().toUtf8() + "\r\n");
    ASSERT_TRUE(fixture.startupBoxes.empty());
    auto boxes = guitest::closingBoxes([&] { EXPECT_TRUE(guitest::runToEnd(form)); });
    ASSERT_TRUE(boxes.empty());
    ASSERT_EQ(guitest::logLines(*form.findingsView).size(), 3);

    ASSERT_TRUE(server.restart());
    // Empties the list, so the three lines counted below cannot be left from the first run.
    form.findingsView->clear();
    QElapsedTimer clock;
    clock.start();
    boxes = guitest::closingBoxes([&] { EXPECT_TRUE(guitest::runToEnd(form)); });
    std::printf("run after the restart: %lld ms\n", static_cast<long long>(clock.elapsed()));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_EQ(guitest::logLines(*form.findingsView).size(), 3);
    EXPECT_TRUE(form.controller().isConnected());
}

}  // namespace
