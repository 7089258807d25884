#include "check/run_hold.h"
#include "platform/format_settings.h"
#include "platform/os.h"
#include "tests/support/log_text.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_events.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"
#include "tests/window/form_fixture.h"
#include "tests/window/run_support.h"
#include "report/log_file.h"
#include "window/findings_model.h"

#include <QApplication>
#include <QLabel>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

using check::RunHold;
using check::RunPoint;
using fbtest::kEventWaitMs;
using window::MainWindow;

using fbtest::blanks;

using guitest::fillWithFindings;
using guitest::TestFormats;

// What the window looked like at the points where a run let messages through.
struct RunWatch {
    // The three flags are only ever set, not cleared, so they tell whether something was seen at
    // any point of the run and not how it looked at the last sample.
    bool sawBusyCursor = false;
    bool sawStoppa = false;
    bool pushedOwnCursor = false;
    int samples = 0;
    QTimer timer;

    // The handler keeps this object's address and a reference to the form, so the watch must stay
    // where it was created and must not outlive the form while events are handled. Create it
    // before the run starts.
    explicit RunWatch(MainWindow &form)
    {
        // Interval 0 fires whenever the event loop has nothing else to handle, so a sample is
        // taken at nearly each point where the run lets events through.
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this, &form] {
            if (!form.runInProgress())
                return;
            // Counted only while a run is going on, so a count above 0 shows that the run did let
            // events through.
            ++samples;
            const QCursor *cursor = QApplication::overrideCursor();
            // Or-ed with the old value because the pushed cross cursor hides the busy one: from
            // the next sample on, overrideCursor() gives the cross.
            sawBusyCursor = sawBusyCursor || (cursor != nullptr && cursor->shape() == Qt::BusyCursor);
            sawStoppa = sawStoppa || (form.runButton->text() == u"Stoppa" && form.runButton->isEnabled());
            // Something else pushes a cursor of its own during the run.
            if (sawBusyCursor && !pushedOwnCursor) {
                // Override cursors form a stack. With the busy cursor below and this one on top, a
                // run that restores just once at its end would take off the cross and leave the
                // busy cursor standing; the tests expect nullptr, so the stack must be emptied.
                QApplication::setOverrideCursor(Qt::CrossCursor);
                pushedOwnCursor = true;
            }
            // A slow repaint.
            QThread::msleep(30);
        });
        timer.start();
    }
};

// tovek.ini beside the test program, as the program finds its own; removed again.
struct SettingsBesideTheProgram {
    QString path = platform::executableFolder() + QStringLiteral("tovek.ini");
    explicit SettingsBesideTheProgram(const QString &databaseName)
    {
        guitest::writeFile(path, "[COMMON]\r\nDatabaseName=" + databaseName.toUtf8() +
                                     "\r\n[PASSWORD]\r\nSYSDBA=masterkey\r\n");
    }
    ~SettingsBesideTheProgram() { QFile::remove(path); }
};

TEST(Run, KorRunsTheCheckOnTheDatabaseNamedBesideTheProgram)
{
    guitest::ensureApplication();
    TestFormats formats;
    fbtest::TestDatabase database;
    database.execute({
        "create table ORDERS (ORDERNO integer not null primary key, AKTID integer, DELIVERED date)",
        "insert into ORDERS values (512, 77, '2014-06-05 09:30:00')",
        "insert into ORDERS values (513, 78, '2014-06-05 00:00:00')",
        "insert into ORDERS values (514, 79, '2014-06-05 13:45:07')",
        "create table PRICELIST (NAME varchar(20), VALIDFROM date)",
        "insert into PRICELIST values ('a', '2014-06-05 13:00:00')",
        // Where the run waits while the window is looked at.
        "create table MANY (D date)",
        "insert into MANY values ('2014-06-05')",
    });
    database.disconnect();
    SettingsBesideTheProgram settings(database.path());
    std::vector<guitest::SeenBox> boxes;
    std::unique_ptr<MainWindow> form;
    boxes = guitest::closingBoxes([&] {
        form = std::make_unique<MainWindow>();
        guitest::FormFixture::waitForStartUp(*form);
    });
    ASSERT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    ASSERT_TRUE(form->controller().attachSucceeded());
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_EQ(QApplication::focusWidget(), form->runButton);

    RunWatch watch(*form);
    RunHold atMany(RunPoint::TableStart, QStringLiteral("MANY"));
    boxes = guitest::closingBoxes([&] {
        EXPECT_TRUE(guitest::runToEnd(*form, [&] {
            QTest::keyClick(form->runButton, Qt::Key_Space);
            // The window as the run goes on, until something else has pushed a cursor of its own.
            EXPECT_TRUE(QTest::qWaitFor([&] { return atMany.reached() && watch.sawStoppa && watch.pushedOwnCursor; },
                                        kEventWaitMs));
            atMany.release();
        }));
    });
    EXPECT_TRUE(boxes.empty());

    const QStringList expected{
        QStringLiteral("ORDERS") + blanks(14) + u' ' + QStringLiteral("ORDERNO") + blanks(13) + u' ' +
            QStringLiteral("AKTID") + blanks(15) + u' ' + blanks(20),
        blanks(21) + QStringLiteral("512") + blanks(17) + u' ' + QStringLiteral("77") + blanks(18) + u' ' + blanks(20) +
            u' ' + QStringLiteral("DELIVERED=2014-06-05 9:30:00"),
        QStringLiteral("Klar."),
    };
    EXPECT_EQ(guitest::logLines(*form->findingsView), expected);
    // One row per finding; "Klar." stands in the band, not in the table.
    QAbstractItemModel *table = form->findingsView->model();
    ASSERT_EQ(table->rowCount(), 1);
    const QStringList cells{
        "ORDERS", "512", "77", "", "DELIVERED=2014-06-05 9:30:00", "18 tecken (väntat 10 eller 19)"};
    for (int column = 0; column < cells.size(); ++column)
        EXPECT_EQ(table->index(0, column).data().toString(), cells[column]) << column;
    EXPECT_TRUE(form->progressLabel->text().startsWith(u"Klar på ")) << form->progressLabel->text().toStdString();
    EXPECT_EQ(form->statementLabel->text(), "select * from PRICELIST\r\n");

    // During the run: the busy cursor, and "Kör" reads "Stoppa".
    EXPECT_GT(watch.samples, 0);
    EXPECT_TRUE(watch.sawBusyCursor);
    EXPECT_TRUE(watch.sawStoppa);
    EXPECT_EQ(form->runButton->text(), "Kör");
    // Afterwards: the normal cursor (also the one pushed during the run gone), "Kör" back with the focus.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form->runButton->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form->runButton);
    EXPECT_FALSE(form->runInProgress());
}

TEST(Run, FailingRunsRestoreTheCursorAndKor)
{
    guitest::ensureApplication();
    TestFormats formats;
    // Dialect 3 allows a table name that an unquoted statement cannot name;
    // the run reads AAA, then ends with an error at that table.
    fbtest::TestDatabase::Options options;
    options.dialect = 3;
    fbtest::TestDatabase database(options);
    database.execute({
        "create table AAA (ID integer not null primary key, D timestamp)",
        "insert into AAA values (1, '2014-06-05 09:30:00')",
        // Where the run waits while the window is looked at.
        "create table AAB (D timestamp)",
        "insert into AAB values ('2014-06-05')",
        "create table \"Odd name\" (D timestamp)",
    });
    database.disconnect();

    const struct {
        const char *name;
        bool connected;
        QString message;
        QStringList logAfter;
    } rows[] = {
        {"connection not open", false, "saknas.fdb", guitest::linesFromBefore()},
        {"error in the middle of the run", true, "", {}},
    };
    for (const auto &row : rows) {
        guitest::FormFixture fixture;
        if (row.connected) {
            fixture.options.clientLibraryName = platform::defaultClientLibraryName();
            fixture.writeSettings("[COMMON]\r\nDatabaseName=" + database.path().toUtf8() + "\r\n");
        } else {
            fixture.writeSettings(
                "[COMMON]\r\nDatabaseName=" + fixture.folder.file(QStringLiteral("saknas.fdb")).toUtf8() + "\r\n");
            fixture.options.clientLibraryName = platform::defaultClientLibraryName();
        }
        MainWindow &form = fixture.create();
        ASSERT_EQ(form.controller().attachSucceeded(), row.connected) << row.name;
        guitest::showFindingFromBefore(*form.findingsView);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

        RunWatch watch(form);
        // Only a run that starts reaches AAB.
        std::optional<RunHold> atAab;
        if (row.connected)
            atAab.emplace(RunPoint::TableStart, QStringLiteral("AAB"));
        const auto boxes = guitest::closingBoxes([&] {
            EXPECT_TRUE(guitest::runToEnd(form, [&] {
                form.runButton->click();
                if (!atAab)
                    return;
                EXPECT_TRUE(QTest::qWaitFor([&] { return atAab->reached() && watch.sawBusyCursor; }, kEventWaitMs))
                    << row.name;
                atAab->release();
            }));
        });
        ASSERT_EQ(boxes.size(), 1u) << row.name;
        EXPECT_EQ(boxes.front().objectName, "platformErrorBox") << row.name;
        if (!row.message.isEmpty())
            EXPECT_TRUE(boxes.front().text.contains(row.message))
                << row.name << ": " << boxes.front().text.toStdString();
        else
            EXPECT_EQ(boxes.front().text,
                      QString::fromUtf8("Tabellen \"Odd name\" läses inte: namnet kan inte skrivas utan citattecken, "
                                        "och en sats i SQL-dialekt 1 skulle då läsa en annan tabell."));

        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << row.name;
        EXPECT_TRUE(form.runButton->isEnabled()) << row.name;
        EXPECT_FALSE(form.runInProgress()) << row.name;
        if (row.connected) {
            // The lines of AAA stay; the run did not reach "Klar.".
            ASSERT_EQ(guitest::logLines(*form.findingsView).size(), 2) << row.name;
            EXPECT_TRUE(guitest::logLines(*form.findingsView).at(0).startsWith(u"AAA ")) << row.name;
            EXPECT_FALSE(guitest::logLines(*form.findingsView).contains(QStringLiteral("Klar."))) << row.name;
            EXPECT_EQ(form.statementLabel->text(), "select * from AAB\r\n") << row.name;
            EXPECT_TRUE(watch.sawBusyCursor) << row.name;
        } else {
            EXPECT_EQ(guitest::logLines(*form.findingsView), row.logAfter) << row.name;
            EXPECT_FALSE(watch.sawBusyCursor) << row.name;  // it never started
        }
    }
}

TEST(Run, CleanRunSavesTheThirtySevenByteFile)
{
    guitest::ensureApplication();
    TestFormats formats;
    fbtest::TestDatabase database;
    database.execute({
        "create table KUND (KUNDNR integer not null primary key, SKAPAD date, ANDRAD date)",
        "insert into KUND values (1, '2014-06-05 00:00:00', '2014-06-05 13:45:07')",
        "insert into KUND values (2, null, '1999-12-31 23:59:59')",
    });
    database.disconnect();
    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    ASSERT_TRUE(form.controller().attachSucceeded());
    const QString file = fixture.folder.file(QStringLiteral("logg.txt"));
    form.saveDialog.chooser = [&](QWidget *, const window::SaveFileDialog &) { return file; };

    const auto boxes = guitest::closingBoxes([&] {
        EXPECT_TRUE(guitest::runToEnd(form));
        form.saveButton->click();
    });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(guitest::logLines(*form.findingsView), (QStringList{"Klar.", "Hittade inga felaktiga datum"}));
    // In the window the two lines are the band's end text; the table is empty.
    EXPECT_EQ(form.findingsView->model()->rowCount(), 0);
    EXPECT_TRUE(form.progressLabel->text().startsWith(u"Klar på ")) << form.progressLabel->text().toStdString();
    EXPECT_TRUE(form.progressLabel->text().endsWith(u" · Hittade inga felaktiga datum"))
        << form.progressLabel->text().toStdString();
    const QByteArray bytes = guitest::readFile(file);
    EXPECT_EQ(bytes.size(), 37);
    EXPECT_EQ(bytes, "Klar.\r\nHittade inga felaktiga datum\r\n");
}

// "Spara logg" in the middle of a run writes the lines the log holds then:
// here the table's header and the five rows read when the run waits for its
// sixth.
TEST(Run, SavingDuringARunWritesTheLinesSoFar)
{
    guitest::ensureApplication();
    TestFormats formats;
    fbtest::TestDatabase database;
    fillWithFindings(database, 10);
    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    ASSERT_TRUE(form.controller().attachSucceeded());
    const QString file = fixture.folder.file(QStringLiteral("mitt i.txt"));
    form.saveDialog.chooser = [&](QWidget *, const window::SaveFileDialog &) { return file; };

    RunHold afterFive(RunPoint::RowFetch, QStringLiteral("BIG"), 5);
    qsizetype linesAtSave = -1;
    const auto boxes = guitest::closingBoxes([&] {
        EXPECT_TRUE(guitest::runToEnd(form, [&] {
            form.runButton->click();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return afterFive.reached() && guitest::logLines(*form.findingsView).size() == 6; },
                kEventWaitMs));
            EXPECT_TRUE(form.runInProgress());
            linesAtSave = guitest::logLines(*form.findingsView).size();
            form.saveButton->click();
            afterFive.release();
        }));
    });
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(linesAtSave, 6);
    ASSERT_EQ(guitest::logLines(*form.findingsView).size(), 12);

    const QByteArray bytes = guitest::readFile(file);
    const QList<QByteArray> saved = bytes.split('\n');
    EXPECT_EQ(saved.size(), linesAtSave + 1);  // the last CR LF leaves an empty rest
    EXPECT_TRUE(bytes.startsWith("BIG "));
    EXPECT_FALSE(bytes.contains("Klar."));
    EXPECT_EQ(bytes, report::logFileBytes(guitest::logLines(*form.findingsView).mid(0, linesAtSave)));
}

// Many findings: every one reaches the list, in order, and the list shows them all at the end.
TEST(Run, ManyFindingsAllArriveInOrder)
{
    guitest::ensureApplication();
    TestFormats formats;
    fbtest::TestDatabase database;
    fillWithFindings(database, 20000);
    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    ASSERT_TRUE(form.controller().attachSucceeded());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    ASSERT_TRUE(guitest::runToEnd(form));
    const QStringList lines = guitest::logLines(*form.findingsView);
    ASSERT_EQ(lines.size(), 20002);
    EXPECT_EQ(form.findingsView->model()->rowCount(), 20000);
    EXPECT_TRUE(lines.front().startsWith(u"BIG "));
    EXPECT_EQ(lines.back(), "Klar.");
    // Rows come in the server's order, which for this insert order is by ID.
    EXPECT_TRUE(lines.at(1).startsWith(blanks(21) + QStringLiteral("0 ")));
    EXPECT_TRUE(lines.at(20000).startsWith(blanks(21) + QStringLiteral("19999 ")));
}

// Closing the window during a run stops the run; once it has returned the
// window closes and the event loop ends normally. The run waits for its
// sixth row when the window is closed.
TEST(Run, ClosingDuringARunStopsItAndEndsTheLoop)
{
    guitest::ensureApplication();
    TestFormats formats;
    fbtest::TestDatabase database;
    fillWithFindings(database, 10);
    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    ASSERT_TRUE(form.controller().attachSucceeded());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    RunHold afterFive(RunPoint::RowFetch, QStringLiteral("BIG"), 5);
    bool closeRefusedWhileRunning = false;
    QTimer::singleShot(0, form.runButton, [&] { form.runButton->click(); });
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!afterFive.reached() || guitest::logLines(*form.findingsView).size() < 6)
            return;
        closer.stop();
        form.close();
        closeRefusedWhileRunning = form.isVisible() && form.runInProgress();
    });
    closer.start();
    QTimer::singleShot(kEventWaitMs, [] { QCoreApplication::exit(7); });  // never hang the suite

    const int status = QApplication::exec();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(closeRefusedWhileRunning);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.runInProgress());
    // The five rows read, and nothing after them: the stop ended the wait.
    EXPECT_EQ(guitest::logLines(*form.findingsView).size(), 6);
    EXPECT_FALSE(guitest::logLines(*form.findingsView).contains(QStringLiteral("Klar.")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
