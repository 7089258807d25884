#include "tests/support/own_server.h"
#include "tests/support/qt_printers.h"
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
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using window::MainWindow;

using guitest::fillWithFindings;
using guitest::TestFormats;

// The row of the view at its bottom edge: the last line in view.
int lastRowInView(const MainWindow &form)
{
    const QWidget *viewport = form.findingsView->viewport();
    for (int y = viewport->height() - 1; y >= 0; --y) {
        const QModelIndex index = form.findingsView->indexAt(QPoint(5, y));
        if (index.isValid())
            return index.row();
    }
    return -1;
}

QRegularExpression exactly(const QString &pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

TEST(LiveRun, LinesShowAsTheyComeWithTheNewestInViewAndTheBandTellsHowFar)
{
    guitest::ensureApplication();
    TestFormats formats;
    fbtest::TestDatabase database;
    fillWithFindings(database, 150000);
    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    ASSERT_TRUE(form.controller().isConnected());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    int samplesWithLines = 0;
    int samplesWithTheNewestInView = 0;
    QStringList bandTexts;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (!form.runInProgress())
            return;
        bandTexts << form.progressLabel->text();
        // What the view shows, not what the log holds.
        const int shown = form.findingsView->model()->rowCount();
        if (shown == 0)
            return;
        ++samplesWithLines;
        if (lastRowInView(form) == shown - 1)
            ++samplesWithTheNewestInView;
    });
    sampler.start(30);
    ASSERT_TRUE(guitest::runToEnd(form));
    sampler.stop();

    EXPECT_GE(samplesWithLines, 2) << "the lines came all at the end";
    EXPECT_GE(samplesWithTheNewestInView, samplesWithLines - 1);
    const QLocale locale = QLocale::system();
    bool sawRunningText = false;
    for (const QString &text : std::as_const(bandTexts))
        if (exactly(QStringLiteral("Tabell 1 av 1 · [0-9%1]+ rad(er)? · [0-9%1]+ felaktiga? datum · 0:[0-9]{2}")
                        .arg(QRegularExpression::escape(locale.groupSeparator())))
                .match(text)
                .hasMatch())
            sawRunningText = true;
    EXPECT_TRUE(sawRunningText) << bandTexts.join(" | ").toStdString();
    EXPECT_TRUE(exactly(QStringLiteral("Klar på [0-9]+%1[0-9] s: 1 tabell, %2 rader, %2 felaktiga datum")
                            .arg(QRegularExpression::escape(locale.decimalPoint()),
                                 QRegularExpression::escape(locale.toString(150000))))
                    .match(form.progressLabel->text())
                    .hasMatch())
        << form.progressLabel->text().toStdString();
    EXPECT_EQ(form.progressBar->value(), form.progressBar->maximum());
    EXPECT_EQ(form.findingsView->model()->rowCount(), 150000);
    EXPECT_EQ(lastRowInView(form), 149999);
}

TEST(LiveRun, AViewScrolledUpToReadStaysWhereItIs)
{
    guitest::ensureApplication();
    TestFormats formats;
    fbtest::TestDatabase database;
    fillWithFindings(database, 150000);
    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    bool scrolledUp = false;
    int movedAfterwards = 0;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (!form.runInProgress())
            return;
        QScrollBar *bar = form.findingsView->verticalScrollBar();
        if (!scrolledUp) {
            if (bar->maximum() > 0) {
                bar->setValue(0);  // the user goes back to the first lines
                scrolledUp = true;
            }
            return;
        }
        if (bar->value() != 0)
            ++movedAfterwards;
    });
    reader.start(20);
    ASSERT_TRUE(guitest::runToEnd(form));
    reader.stop();
    ASSERT_TRUE(scrolledUp) << "no lines to scroll during the run";
    EXPECT_EQ(movedAfterwards, 0);
    EXPECT_EQ(form.findingsView->verticalScrollBar()->value(), 0);
    EXPECT_EQ(form.findingsView->model()->rowCount(), 150000);
}

TEST(LiveRun, StoppaAndEscapeStopARunWithinASecond)
{
    guitest::ensureApplication();
    TestFormats formats;
    fbtest::TestDatabase database;
    fbtest::addSlowTable(database);
    for (const char *how : {"Stoppa", "Escape"}) {
        guitest::FormFixture fixture;
        MainWindow &form = fixture.createOn(database.path());
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form)) << how;
        EXPECT_EQ(form.runButton->text(), "Kör") << how;

        QElapsedTimer sinceStop;
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            // Into the slow table, whose first row takes the server long.
            if (!form.progressLabel->text().startsWith(u"Tabell 2 av 2") || sinceStop.isValid())
                return;
            EXPECT_EQ(form.runButton->text(), "Stoppa") << how;
            EXPECT_TRUE(form.runButton->isEnabled()) << how;
            QTest::qWait(300);
            sinceStop.start();
            if (QByteArray(how) == "Stoppa")
                QTest::mouseClick(form.runButton, Qt::LeftButton);
            else
                QTest::keyClick(&form, Qt::Key_Escape);
        });
        stopper.start(20);
        ASSERT_TRUE(guitest::runToEnd(form, {}, 60000)) << how;
        stopper.stop();
        ASSERT_TRUE(sinceStop.isValid()) << how;
        EXPECT_LT(sinceStop.elapsed(), 1000) << how;
        EXPECT_TRUE(exactly("Stoppad efter 0:0[0-9]").match(form.progressLabel->text()).hasMatch())
            << how << ": " << form.progressLabel->text().toStdString();
        EXPECT_EQ(form.runButton->text(), "Kör") << how;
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
    const QString relative = QDir(fbtest::scratchFolder()).relativeFilePath(fixture.folder.file("senare.fdb"));
    MainWindow &form = fixture.createOn(fixture.folder.file(QStringLiteral("senare.fdb")));
    ASSERT_EQ(fixture.startupBoxes.size(), 1u);
    EXPECT_FALSE(form.controller().isConnected());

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
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_TRUE(form.controller().isConnected());
    EXPECT_EQ(guitest::logLines(*form.findingsView).size(), 3);
    EXPECT_EQ(guitest::logLines(*form.findingsView).last(), "Klar.");
}

TEST(Reconnect, AfterTheServerWasRestarted)
{
    guitest::ensureApplication();
    TestFormats formats;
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
    MainWindow &form = fixture.createOn(database.connectionName(),
                                        "[PASSWORD]\r\nSYSDBA=" + server.password().toUtf8() + "\r\n");
    ASSERT_TRUE(fixture.startupBoxes.empty());
    auto boxes = guitest::closingBoxes([&] { EXPECT_TRUE(guitest::runToEnd(form)); });
    ASSERT_TRUE(boxes.empty());
    ASSERT_EQ(guitest::logLines(*form.findingsView).size(), 3);

    ASSERT_TRUE(server.restart());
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
