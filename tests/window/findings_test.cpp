/*
 * Runs the date check through the real window on small databases whose contents are known, and
 * compares what the window shows, copies, diagnoses and saves with values worked out by hand or by
 * a job run without the window. Most tests begin with RunOnOrders, which fixes the formats, fills
 * the database, opens the window and runs the check to its end before the test touches anything.
 * The saving tests use a richer database and take their expected lines and findings from runJob,
 * so window and job must work under the same formats. Formats and header fonts are shared by the
 * process, so they are set before a window is made.
 */
#include "check/check_job.h"
#include "db/connection.h"
#include "platform/format_settings.h"
#include "platform/list_separator.h"
#include "report/format_origin.h"
#include "report/log_file.h"
#include "report/log_formats.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_listener.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"
#include "tests/window/findings_support.h"
#include "tests/window/form_fixture.h"
#include "window/findings_model.h"
#include "window/summary_model.h"
#include "window/summary_view.h"
#include "window/window_fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using window::FindingsModel;
using window::MainWindow;
using window::SummaryModel;

// Under "yyyy-MM-dd" and an hour without a leading zero, "2014-06-05 9:30:00" is 10 + 1 + 7 = 18
// characters. A date alone gives 10, and a time with a two-digit hour gives 19.
const QString kReason = QStringLiteral("18 tecken (väntat 10 eller 19)");

// A window that has run the check on ORDERS and PRICELIST under "yyyy-MM-dd"
// and "h:mm:ss" (or the formats given).
struct RunOnOrders {
    // The order of the members matters: the formats are in force before the window exists, and as
    // members go in reverse order, the window goes first, then its database, and the formats last.
    fbtest::ScopedFormats formats;
    fbtest::TestDatabase database;
    guitest::FormFixture fixture;
    // Points at the window that the fixture owns, so it holds only as long as this struct does.
    MainWindow *form = nullptr;

    // The default formats write the hour without a leading zero, which is what makes the five
    // findings. The checks in here are EXPECT, as gtest's ASSERT cannot return from a constructor;
    // after a failure the constructor goes on.
    explicit RunOnOrders(const platform::FormatSettings &settings = fbtest::swedishFormats(false)) : formats(settings)
    {
        guitest::ensureApplication();
        // The tables must be in place before createOn, as the window attaches there and the run
        // reads them.
        guitest::fillOrders(database);
        form = &fixture.createOn(database.path());
        EXPECT_TRUE(form->controller().attachSucceeded());
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        // The run is over when this returns, so a test can read the table, the log and the labels
        // at once. A message box during the run fails the test.
        const auto boxes = guitest::closingBoxes([&] { EXPECT_TRUE(guitest::runToEnd(*form)); });
        EXPECT_TRUE(boxes.empty());
    }

    // Reads the model the view shows, not the one beneath it, so the cells come in the order
    // sorted and without the rows filtered away.
    QStringList column(int column) const
    {
        QStringList cells;
        const QAbstractItemModel *model = form->findingsView->model();
        for (int row = 0; row < model->rowCount(); ++row)
            cells << model->index(row, column).data().toString();
        return cells;
    }

    void clickHeader(int column)
    {
        QHeaderView *header = form->findingsView->horizontalHeader();
        // The middle of the section, because a press near its edge would start a resize instead of
        // a sort. The position is counted in the header's viewport, which is also where the click
        // is sent.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    }
};

TEST(Findings, TheTableShowsAFindingPerRowWithItsKeysAndWhy)
{
    RunOnOrders run;
    MainWindow &form = *run.form;
    EXPECT_EQ(run.column(FindingsModel::TableColumn),
              (QStringList{"ORDERS", "ORDERS", "ORDERS", "ORDERS", "PRICELIST"}));
    // Key 10 stands twice because both dates of that order are wrong. Key 100 is absent: its
    // 13:00:00 has a two-digit hour and gives the full 19 characters. PRICELIST has no key, so its
    // cells are empty.
    EXPECT_EQ(run.column(FindingsModel::Key1Column), (QStringList{"9", "10", "10", "-5", ""}));
    EXPECT_EQ(run.column(FindingsModel::Key2Column), (QStringList{"1", "2", "2", "4", ""}));
    EXPECT_EQ(run.column(FindingsModel::FindingColumn),
              (QStringList{"DELIVERED=2014-06-05 9:30:00", "DELIVERED=2014-06-06 8:15:00", "BOOKED=2014-06-07 7:00:00",
                           "DELIVERED=2013-01-02 1:02:03", "VALIDFROM=2015-03-04 5:06:07"}));
    EXPECT_EQ(run.column(FindingsModel::ReasonColumn), QStringList(5, kReason));

    // The key names stand with the rows: in the table's and the keys' tooltips.
    const QAbstractItemModel *model = form.findingsView->model();
    EXPECT_EQ(model->index(0, FindingsModel::TableColumn).data(Qt::ToolTipRole).toString(),
              "ORDERS\nNyckelfält: ORDERNO, AKTID");
    EXPECT_EQ(model->index(0, FindingsModel::Key1Column).data(Qt::ToolTipRole).toString(), "ORDERNO = 9");
    EXPECT_EQ(model->index(0, FindingsModel::Key2Column).data(Qt::ToolTipRole).toString(), "AKTID = 1");
    EXPECT_EQ(model->index(4, FindingsModel::TableColumn).data(Qt::ToolTipRole).toString(),
              "PRICELIST\nUtan nyckelfält");
    EXPECT_EQ(model->index(0, FindingsModel::FindingColumn).data(Qt::ToolTipRole).toString(),
              "DELIVERED=2014-06-05 9:30:00\n" + kReason + "\nLagrat värde: 2014-06-05T09:30:00");

    // The log keeps every line: the header lines and "Klar.".
    const QStringList lines = guitest::logLines(*form.findingsView);
    // One header line and four findings for ORDERS, one header line and one finding for PRICELIST,
    // and the closing line: 1 + 4 + 1 + 1 + 1 = 8. That puts PRICELIST's header at index 5.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith(u"ORDERS "));
    EXPECT_TRUE(lines[5].startsWith(u"PRICELIST "));
    EXPECT_EQ(lines[7], "Klar.");
    EXPECT_EQ(form.countLabel->text(), "5 av 5 visas");
}

TEST(Findings, AHeaderClickSortsNumbersAsNumbers)
{
    RunOnOrders run;
    // The rows share one window and build on each other, so their order counts. The second clicks
    // the header the first one sorted by, which turns the order around; a click on another header
    // starts ascending again. As text, "10" would come before "9"; the empty key is no number and
    // sorts after them.
    const struct {
        const char *name;
        int column;
        int clicks;
        QStringList expected;
    } rows[] = {
        {"key ascending", FindingsModel::Key1Column, 1, {"-5", "9", "10", "10", ""}},
        {"key descending", FindingsModel::Key1Column, 1, {"", "10", "10", "9", "-5"}},
        {"table ascending", FindingsModel::TableColumn, 1, {"ORDERS", "ORDERS", "ORDERS", "ORDERS", "PRICELIST"}},
        {"value ascending",
         FindingsModel::FindingColumn,
         1,
         {"BOOKED=2014-06-07 7:00:00", "DELIVERED=2013-01-02 1:02:03", "DELIVERED=2014-06-05 9:30:00",
          "DELIVERED=2014-06-06 8:15:00", "VALIDFROM=2015-03-04 5:06:07"}},
    };
    for (const auto &row : rows) {
        for (int i = 0; i < row.clicks; ++i)
            run.clickHeader(row.column);
        EXPECT_EQ(run.column(row.column), row.expected) << row.name;
        EXPECT_EQ(run.form->findingsView->horizontalHeader()->sortIndicatorSection(), row.column) << row.name;
    }
    // Sorting changes what is shown, never the log.
    EXPECT_EQ(guitest::logLines(*run.form->findingsView).last(), "Klar.");
    // The log's first finding is still order 9, although the last sort put order 10's BOOKED first
    // in the table.
    EXPECT_TRUE(guitest::logLines(*run.form->findingsView).at(1).startsWith(QString(21, u' ') + QStringLiteral("9 ")));
}

TEST(Findings, TheFilterKeepsMatchingRowsAndTheBandCountsThem)
{
    RunOnOrders run;
    MainWindow &form = *run.form;
    // Each text is chosen to match in one place only. "ordern" is found in the key name ORDERNO
    // but not in the table name ORDERS, and "-5" is not in "2014-06-05", where a zero stands
    // between. Lower case finds upper case. The empty text comes after one that hid every row, so
    // it shows that they all come back.
    const struct {
        const char *typed;
        QStringList values;  // the finding column of the rows kept
    } rows[] = {
        {"price", {"VALIDFROM=2015-03-04 5:06:07"}},  // table
        {"8:15", {"DELIVERED=2014-06-06 8:15:00"}},   // text
        {"booked", {"BOOKED=2014-06-07 7:00:00"}},    // column
        {"-5", {"DELIVERED=2013-01-02 1:02:03"}},     // key value
        {"ordern",
         {"DELIVERED=2014-06-05 9:30:00", "DELIVERED=2014-06-06 8:15:00",  // key name
          "BOOKED=2014-06-07 7:00:00", "DELIVERED=2013-01-02 1:02:03"}},
        {"finns inte", {}},
        {"",
         {"DELIVERED=2014-06-05 9:30:00", "DELIVERED=2014-06-06 8:15:00", "BOOKED=2014-06-07 7:00:00",
          "DELIVERED=2013-01-02 1:02:03", "VALIDFROM=2015-03-04 5:06:07"}},
    };
    // Without an active window QApplication::focusWidget() is null, and the check after Ctrl+F
    // would fail.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (const auto &row : rows) {
        // Typed as the user does, after Ctrl+F.
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), form.filterEdit);
        // The former row's text must be gone before the next is typed, or the two would run
        // together. Delete takes it all when Ctrl+F has left it selected; with the cursor at the
        // end and nothing selected it would take nothing.
        QTest::keyClick(form.filterEdit, Qt::Key_Delete);
        QTest::keyClicks(form.filterEdit, QString::fromUtf8(row.typed));
        EXPECT_EQ(run.column(FindingsModel::FindingColumn), row.values) << row.typed;
        // Only the first number follows the filter; the total stays at the five findings of the
        // run.
        EXPECT_EQ(form.countLabel->text(), QStringLiteral("%1 av 5 visas").arg(row.values.size())) << row.typed;
    }
}

TEST(Findings, CopyingPutsTheSelectedRowsOnTheClipboardAsTabSeparatedText)
{
    RunOnOrders run;
    MainWindow &form = *run.form;
    const QString header = QStringLiteral("Tabell\tFält1\tFält2\tFält3\tFel kolumn/värde\tOrsak\n");
    // An empty key still keeps its place: two tabs in a row after the second key stand for the
    // missing third, so the columns line up when pasted.
    const QString first = "ORDERS\t9\t1\t\tDELIVERED=2014-06-05 9:30:00\t" + kReason + "\n";
    const QString last = "PRICELIST\t\t\t\tVALIDFROM=2015-03-04 5:06:07\t" + kReason + "\n";
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTableView *view = form.findingsView;
    view->setFocus();

    // Ctrl+C on the first and the last row, picked by Ctrl-click.
    auto centre = [&](int row) { return view->visualRect(view->model()->index(row, 0)).center(); };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre(0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(4));
    // Emptied first, so that the text read below can only come from the copy being tested, not
    // from an earlier one.
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), header + first + last);

    // The same through the context menu, after sorting: the rows in the order shown.
    run.clickHeader(FindingsModel::Key1Column);
    run.clickHeader(FindingsModel::Key1Column);  // descending: PRICELIST's empty key first
    view->selectAll();
    QApplication::clipboard()->clear();
    QStringList menuTexts;
    // Set before the menu is opened, because sendEvent below is to return only when the menu has
    // closed; the timer fires while it is open. If no menu is up by then, menuTexts stays empty
    // and the check after it fails.
    QTimer::singleShot(50, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        for (QAction *action : menu->actions())
            menuTexts << action->text();
        if (!menu->actions().isEmpty())
            menu->actions().first()->trigger();
        // Triggering an action from code does not close the menu, so it is closed here to let
        // sendEvent return.
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre(1), view->viewport()->mapToGlobal(centre(1)));
    QApplication::sendEvent(view->viewport(), &event);
    EXPECT_EQ(menuTexts, QStringList{"Kopiera"});
    const QStringList copied = QApplication::clipboard()->text().split(u'\n');
    ASSERT_EQ(copied.size(), 7);  // the header, five rows, the empty rest after the last line break
    EXPECT_EQ(copied[0] + u'\n', header);
    // With the keys descending the empty one comes first and -5 last, so PRICELIST follows the
    // header and order -5 is the fifth row.
    EXPECT_EQ(copied[1] + u'\n', last);
    EXPECT_TRUE(copied[5].startsWith(u"ORDERS\t-5\t4\t\tDELIVERED=2013-01-02 1:02:03\t"));
}

TEST(Findings, TheSummaryCountsPerTableAndColumnMostFirst)
{
    RunOnOrders run;
    MainWindow &form = *run.form;
    form.findingsTabs->setCurrentWidget(form.summaryView);
    const QAbstractItemModel *model = form.summaryView->summaryTable->model();
    ASSERT_EQ(model->rowCount(), 3);
    // Table, column, number of findings, length, earliest and latest stored value. Only findings
    // count: DELIVERED's latest is 2014-06-06, as order 100's later date is written in full and is
    // no finding. A column with a single finding has the same value at both ends.
    const QStringList expected[] = {
        {"ORDERS", "DELIVERED", "3", "18", "2013-01-02T01:02:03", "2014-06-06T08:15:00"},
        {"ORDERS", "BOOKED", "1", "18", "2014-06-07T07:00:00", "2014-06-07T07:00:00"},
        {"PRICELIST", "VALIDFROM", "1", "18", "2015-03-04T05:06:07", "2015-03-04T05:06:07"},
    };
    // The two single findings may stand in either order; the largest comes first.
    for (int row = 0; row < 3; ++row) {
        QStringList cells;
        for (int column = 0; column < SummaryModel::ColumnCount; ++column)
            cells << model->index(row, column).data().toString();
        if (row == 0)
            EXPECT_EQ(cells, expected[0]);
        else
            EXPECT_TRUE(cells == expected[1] || cells == expected[2]) << cells.join(u'|').toStdString();
    }
}

// The summary's columns are as wide as their contents and headers, and its
// header is in the findings table's font, also where the platform gives
// headers a font of their own.
TEST(Findings, TheSummarysColumnsFitTheirContentsInTheFindingsTablesHeaderFont)
{
    guitest::ensureApplication();
    // Kept so that it can be put back at the end: the font belongs to the application and would
    // otherwise reach the windows of later tests.
    const QFont headersBefore = QApplication::font("QHeaderView");
    QFont large = QApplication::font();
    large.setPixelSize(20);
    // Set before the window is made, so that a header which did not get its font from the window
    // would show up with this one.
    QApplication::setFont(large, "QHeaderView");
    {
        // The block ends the window's life before the header font is put back.
        RunOnOrders run;
        MainWindow &form = *run.form;
        form.findingsTabs->setCurrentWidget(form.summaryView);
        QTableView *summary = form.summaryView->summaryTable;
        // Lets the events that lay out the newly shown tab run before the widths are read.
        QTest::qWait(20);
        EXPECT_EQ(summary->horizontalHeader()->font(), form.findingsView->horizontalHeader()->font());
        EXPECT_EQ(summary->horizontalHeader()->font(), window::windowFont());
        ASSERT_EQ(summary->model()->rowCount(), 3);
        // Every column but the last, which takes what is left, holds its
        // header's text and every cell's.
        const QAbstractItemModel *model = summary->model();
        const QFontMetrics cells(summary->font());
        // Header and cells are measured each in their own font, as the two may differ in width for
        // the same text.
        const QFontMetrics header(summary->horizontalHeader()->font());
        for (int column = 0; column + 1 < SummaryModel::ColumnCount; ++column) {
            const QString title = model->headerData(column, Qt::Horizontal).toString();
            int wanted = header.horizontalAdvance(title);
            for (int row = 0; row < model->rowCount(); ++row)
                wanted = std::max(wanted, cells.horizontalAdvance(model->index(row, column).data().toString()));
            EXPECT_GE(summary->columnWidth(column), wanted) << title.toStdString();
        }
    }
    QApplication::setFont(headersBefore, "QHeaderView");
}

// The diagnosis names the token of the formats that makes the findings, the
// lengths it gives, and whether the standard formats would give none.
TEST(Findings, TheDiagnosisNamesTheTokenUnderTwoFormatSets)
{
    // Here the hour keeps its leading zero, so the two-digit year alone is to blame. "14-06-05
    // 09:30:00" is 17 characters, and order 100 becomes a finding too, since its hour no longer
    // saves it: six instead of five.
    platform::FormatSettings shortYear = fbtest::swedishFormats(true);
    shortYear.shortDateFormat = QStringLiteral("yy-MM-dd");
    const struct {
        const char *name;
        platform::FormatSettings formats;
        qint64 findings;
        bool timeFormat;
        // In lower case whatever the format writes: the token is "h" where the label quotes "H"
        // from "H:mm:ss".
        QString token;
        // The lengths the token gives in the findings only. Order 100's hour has two digits, but
        // it is no finding, so the first case has just 1.
        std::vector<int> lengths;
        QString text;
    } rows[] = {
        {"an hour without a leading zero",
         fbtest::swedishFormats(false),
         5,
         true,
         "h",
         {1},
         "Tidsformatet \"H:mm:ss\": \"H\" ger 1 tecken (i 5 av 5 felaktiga datum). "
         "Med \"yyyy-MM-dd\" och \"HH:mm:ss\" hade inget av dem varit felaktigt."},
        {"a two-digit year",
         shortYear,
         6,
         false,
         "yy",
         {2},
         "Datumformatet \"yy-MM-dd\": \"yy\" ger 2 tecken (i 6 av 6 felaktiga datum). "
         "Med \"yyyy-MM-dd\" och \"HH:mm:ss\" hade inget av dem varit felaktigt."},
    };
    for (const auto &row : rows) {
        // A new window for each set of formats; the former one and its formats are gone at the end
        // of each turn.
        RunOnOrders run(row.formats);
        const check::Diagnosis diagnosis = run.form->controller().diagnosis();
        EXPECT_EQ(diagnosis.findings, row.findings) << row.name;
        EXPECT_EQ(run.form->findingsView->model()->rowCount(), row.findings) << row.name;
        EXPECT_EQ(diagnosis.standardFindings, 0) << row.name;
        // Must hold before causes[0] is read below, so it stops the test instead of going on.
        ASSERT_EQ(diagnosis.causes.size(), 1u) << row.name;
        EXPECT_EQ(diagnosis.causes[0].timeFormat, row.timeFormat) << row.name;
        EXPECT_EQ(diagnosis.causes[0].token, row.token) << row.name;
        EXPECT_EQ(diagnosis.causes[0].lengths, row.lengths) << row.name;
        EXPECT_EQ(diagnosis.causes[0].findings, row.findings) << row.name;
        // The last sentence says where the user's formats come from.
        EXPECT_EQ(run.form->summaryView->diagnosisLabel->text(),
                  row.text + u' ' + report::formatOriginText(report::systemFormatOrigin()))
            << row.name;
    }
}

// What the job tells, and the log made of it as it comes: the log the
// window saved before it kept the findings as a table.
struct JobRun {
    // The lines are what the window's log and the saved text file are compared with; the findings
    // are what the expected CSV is encoded from.
    QStringList lines;
    QList<check::Finding> findings;
};

// Runs the check straight on the calling thread, without a window, and returns when it is done.
// The formats are handed in, so the caller must give the same ones as it puts in force for the
// window.
JobRun runJob(const QString &databasePath, const platform::FormatSettings &formats)
{
    db::Connection connection;
    connection.databaseName = databasePath;
    connection.setConnected(true);
    fbtest::RecordingListener listener;
    check::CheckJob job(connection, formats, listener);
    job.run();
    // An EXPECT, as ASSERT cannot leave a function that returns a value. After a failed run the
    // lines gathered so far are still returned.
    EXPECT_EQ(listener.outcome.status, check::RunOutcome::Status::Done) << listener.outcome.error.toStdString();
    return {listener.lines, listener.findings};
}

// Keys of every kind the log writes: text with Swedish letters, a number
// with a fraction, a key of three columns, a table without a key.
void fillVaried(fbtest::TestDatabase &database)
{
    database.execute({
        "create table KUNDER (NAMN varchar(30) not null, NR integer not null, AKTID integer, SKAPAD date, "
        "primary key (NAMN, NR))",
        "insert into KUNDER values ('Åsa Öberg', 1, 7, '2014-06-05 09:30:00')",
        "insert into KUNDER values ('Bo', 2, null, '2014-12-24 17:45:10')",
        "insert into KUNDER values ('Ceasar', 3, 9, '2014-01-01 00:00:00')",
        "create table PRISER (BELOPP numeric(9,2) not null primary key, GILTIG date)",
        "insert into PRISER values (12.5, '1999-02-03 04:05:06')",
        "insert into PRISER values (100, '2020-11-12 23:00:00')",
        "create table UTAN (D date)",
        "insert into UTAN values ('2001-09-08 07:06:05')",
    });
    database.disconnect();
}

// "Spara logg" saves the bytes the run's lines have always given, under
// the regional formats of several locales.
TEST(FindingsSave, TheSavedLogIsByteForByteTheJobsLines)
{
    guitest::ensureApplication();
    fbtest::TestDatabase database;
    fillVaried(database);
    // Summed over the locales, because a locale whose patterns write every date in full length
    // gives no findings. One of them must give some, or the comparison says little.
    qint64 findingsInAll = 0;
    for (const char *locale : {"C", "en_US", "sv_SE"}) {
        platform::FormatSettings formats =
            platform::formatSettingsFromPatterns(platform::localePatterns(QLocale(QString::fromLatin1(locale))));
        // The same in every round, so that how a key such as 12.5 is written does not hang on the
        // locale.
        formats.decimalSeparator = u'.';
        // The job gets the formats as an argument, but the window is handed none, so they must be
        // in force before it is made.
        fbtest::ScopedFormats scoped(formats);
        const JobRun job = runJob(database.path(), formats);

        guitest::FormFixture fixture;
        MainWindow &form = fixture.createOn(database.path());
        ASSERT_TRUE(form.controller().attachSucceeded()) << locale;
        const QString file = fixture.folder.file(QStringLiteral("logg.txt"));
        // Answers with a path in the fixture's folder in place of a user choosing a file.
        form.saveDialog.chooser = [&](QWidget *, const window::SaveFileDialog &) { return file; };
        const auto boxes = guitest::closingBoxes([&] {
            EXPECT_TRUE(guitest::runToEnd(form)) << locale;
            // Clicked inside closingBoxes, so that a message from the saving is caught as well as
            // one from the run.
            form.saveButton->click();
        });
        EXPECT_TRUE(boxes.empty()) << locale;
        EXPECT_EQ(form.findingsView->model()->rowCount(), job.findings.size()) << locale;
        EXPECT_EQ(guitest::logLines(*form.findingsView), job.lines) << locale;
        // The expected bytes are made from the job's lines, not the window's, so a fault in how
        // the window rebuilds its log cannot hide on both sides.
        EXPECT_EQ(guitest::readFile(file), report::logFileBytes(job.lines)) << locale;
        std::printf("%s: %s | %s, %lld findings\n", locale, formats.shortDateFormat.toUtf8().constData(),
                    formats.longTimeFormat.toUtf8().constData(), static_cast<long long>(job.findings.size()));
        findingsInAll += job.findings.size();
    }
    EXPECT_GT(findingsInAll, 0) << "no locale gave a finding: the comparison saw only \"Klar.\"";
}

// The save dialog's file type chooses between the log and the CSV a
// spreadsheet opens: the user's list separator between the fields, UTF-8
// with a byte-order mark, as the command line's --format csv-excel.
TEST(FindingsSave, TheFileTypeChoosesTheSpreadsheetsCsv)
{
    guitest::ensureApplication();
    fbtest::TestDatabase database;
    fillVaried(database);
    const platform::FormatSettings formats = fbtest::swedishFormats(false);
    fbtest::ScopedFormats scoped(formats);
    const JobRun job = runJob(database.path(), formats);
    ASSERT_FALSE(job.findings.isEmpty());
    const QString separator = platform::listSeparator();
    const std::unique_ptr<report::LogEncoder> encoder =
        report::makeLogEncoder(report::OutputFormat::SpreadsheetCsv, separator);
    // The start of the file, with byte-order mark and column names, comes from begin(); the rows
    // follow from findings().
    const QByteArray csv = encoder->begin() + encoder->findings(job.findings);
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF" + QStringLiteral("table%1key1%1value1").arg(separator).toUtf8()));
    // The two CSV kinds must differ for these findings, or the comparisons below could not tell
    // which of them the window saved.
    ASSERT_NE(csv, report::makeLogEncoder(report::OutputFormat::Csv)->begin() +
                       report::makeLogEncoder(report::OutputFormat::Csv)->findings(job.findings));
    const QByteArray log = report::logFileBytes(job.lines);

    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    ASSERT_TRUE(guitest::runToEnd(form));
    // All four files are saved from the one run above. "fynd.dat" shows that the chosen type goes
    // before the name's ending; "fynd2.csv" shows that the ending decides when no type is told.
    const struct {
        const char *name;
        QString file;
        // Read only in the rows that tell a type; in the last row it has no effect.
        bool csvFilter;
        QByteArray bytes;
    } rows[] = {
        {"CSV chosen by type", "fynd.csv", true, csv},
        {"CSV chosen by type, another ending", "fynd.dat", true, csv},
        {"text chosen by type", "logg.txt", false, log},
        {"no type told, a name ending in .csv", "fynd2.csv", false, csv},
    };
    for (const auto &row : rows) {
        const QString path = fixture.folder.file(row.file);
        // Taken from the row's name: one without "by type" leaves the dialog's selected filter as
        // it was, so renaming a row can change what it tests.
        const bool told = QByteArray(row.name).contains("by type");
        form.saveDialog.chooser = [&](QWidget *, window::SaveFileDialog &dialog) {
            if (told)
                dialog.selectedFilter = row.csvFilter ? dialog.csvFilter : dialog.filter;
            return path;
        };
        const auto boxes = guitest::closingBoxes([&] { form.saveButton->click(); });
        EXPECT_TRUE(boxes.empty()) << row.name;
        EXPECT_EQ(guitest::readFile(path), row.bytes) << row.name;
    }
}

// At the window's least size the finding's column is in view when the run ends.
TEST(Findings, TheFindingColumnIsVisibleAtTheLeastSize)
{
    guitest::ensureApplication();
    fbtest::ScopedFormats formats(fbtest::swedishFormats(false));
    fbtest::TestDatabase database;
    guitest::fillOrders(database);
    guitest::FormFixture fixture;
    MainWindow &form = fixture.createOn(database.path());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The size is set before the run, as the column must be in view as the run leaves it. That is
    // why RunOnOrders, which has already run the check, is not used here.
    form.resize(MainWindow::kMinimumSize);
    QTest::qWait(20);
    // If the window did not take this size, the measurements below would be of another one, so the
    // test stops here.
    ASSERT_EQ(form.size(), MainWindow::kMinimumSize);
    ASSERT_TRUE(guitest::runToEnd(form));
    // Must come after the run: the helper needs rows in the table and measures the widest finding
    // among them.
    guitest::expectFindingColumnVisible(form, "least size");
}

}  // namespace
