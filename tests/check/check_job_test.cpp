/*
 * Runs the check on small databases and compares what the listener recorded: log lines, events,
 * statements and the outcome. A test sets the process formats and creates its tables, then run()
 * ends the test's own attachment, opens the checked connection and runs one job on this thread.
 * The formats decide the result, because a date-time is a finding when its text is longer than 10
 * characters and not 19. Later tests look at what the job asks of the server: columns, conditions,
 * transactions and prepares. The listener's atEvent hook lets a test act in the middle of a run.
 */
#include "check/finding_condition.h"
#include "check/run_hold.h"
#include "db/dataset.h"
#include "db/transaction.h"
#include "tests/check/check_fixture.h"
#include "tests/support/log_text.h"
#include "tests/support/observed_client.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_events.h"

#include <QElapsedTimer>
#include <QLocale>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using checktest::CheckRun;
using checktest::CheckRunDialect3;

// The whole log of a run without findings; a run that has findings ends with "Klar." alone.
const QStringList kNothingFound{"Klar.", "Hittade inga felaktiga datum"};

using fbtest::blanks;

using Status = check::RunOutcome::Status;

// Transactions of the attachment besides the one that asks: none is left
// after a run, whatever ended it.
int otherTransactions(db::Connection &connection)
{
    // Must use the connection of the run, since the query counts within current_connection. The
    // transaction opened here for asking is left out by its own number, so 0 means that the run
    // left nothing behind.
    db::DbTransaction transaction(connection, {"read", "read_committed", "rec_version", "nowait"});
    db::Dataset monitor;
    monitor.setDatabase(&connection);
    monitor.setTransaction(&transaction);
    monitor.selectSql = QStringList{
        "select count(*) from mon$transactions where mon$attachment_id = current_connection "
        "and mon$transaction_id <> current_transaction"};
    monitor.open();
    return monitor.field(0).asString().toInt();
}

TEST_F(CheckRun, NoUserTables)
{
    EXPECT_EQ(run().status, Status::Done);
    EXPECT_EQ(log.lines, kNothingFound);
    EXPECT_EQ(log.started, 1);
    EXPECT_EQ(log.ended, 1);
    // With no table to read, no statement is told to the listener either.
    EXPECT_TRUE(log.statements.isEmpty());
}

TEST_F(CheckRun, EventsComeInTheirOrder)
{
    // Without a leading zero 09:30:00 becomes "9:30:00", so date and time take 18 characters and
    // are a finding; 10:30:00 gives 19 and is none.
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table A (NR integer not null primary key, D date, E date)",
        "insert into A values (1, '2014-06-05 09:30:00', '2014-06-05 08:00:00')",
        "insert into A values (2, '2014-06-05 10:30:00', null)",
        "create table B (D date)",
        "create table C$X (D date)",
    });
    const check::RunOutcome outcome = run();
    QStringList events = log.events;
    events.removeAll("rows");  // told by the clock, not by the data
    EXPECT_EQ(events, (QStringList{"started", "table", "opened", "finding", "finding", "table", "opened", "ended"}));
    EXPECT_EQ(outcome.status, Status::Done);
    EXPECT_EQ(outcome.tableCount, 2);  // C$X is never read
    EXPECT_EQ(outcome.tablesRead, 2);
    // Row 2 counts although it gives no finding: its D has 19 characters and its E is null.
    EXPECT_EQ(outcome.rows, 2);
    EXPECT_EQ(outcome.findings, 2);
    EXPECT_TRUE(outcome.failedTable.isEmpty());
    ASSERT_EQ(log.findings.size(), 2);
    const check::Finding &second = log.findings[1];
    EXPECT_EQ(second.table, "A");
    // A finding has room for three keys, and places without one are empty strings.
    EXPECT_EQ(second.keyNames, (std::array<QString, 3>{"NR", "", ""}));
    EXPECT_EQ(second.keyValues, (std::array<QString, 3>{"1", "", ""}));
    EXPECT_EQ(second.column, "E");
    // The text follows the formats, "8:00:00", while the stored value keeps the full time whatever
    // the formats are.
    EXPECT_EQ(second.text, "2014-06-05 8:00:00");
    EXPECT_EQ(second.stored.isoText(), "2014-06-05T08:00:00");
}

// The outcome tells when the formats left no row to read, so that "0 rows"
// is not taken for nothing checked; the log stays as it is.
TEST_F(CheckRun, TheOutcomeTellsWhenTheFormatsRuleOutEveryFinding)
{
    database.execute({
        "create table T (NR integer not null primary key, D date)",
        "insert into T values (1, '2014-06-05 13:45:07')",
        "create table U (NR integer)",
    });
    // With the leading zero a value shows 10 characters at midnight and 19 otherwise, so none can
    // be a finding and no row is read. Turning both read options off reads the row under the same
    // formats. Without the zero a finding is possible, so the row counts, though 13:45:07 gives 19
    // characters.
    const struct {
        const char *name;
        bool leadingZeroHour;
        check::ReadOptions options;
        bool ruledOut;
        qint64 rows;
    } rows[] = {
        {"Swedish formats", true, {}, true, 0},
        {"Swedish formats, every row read", true, {false, false}, false, 1},
        {"hours without a leading zero", false, {}, false, 1},
    };
    for (const auto &row : rows) {
        platform::setCurrentFormatSettings(checktest::swedishFormats(row.leadingZeroHour));
        const check::RunOutcome outcome = run(row.options);
        EXPECT_EQ(outcome.status, Status::Done) << row.name;
        EXPECT_EQ(outcome.findingsRuledOut, row.ruledOut) << row.name;
        EXPECT_EQ(outcome.rows, row.rows) << row.name;
        EXPECT_EQ(log.lines, kNothingFound) << row.name;
    }
}

TEST_F(CheckRun, AllCleanShowsTheLastTableRead)
{
    database.execute({
        "create table B_TABELL (D date)",
        "create table A_TABELL (D date)",
        "insert into A_TABELL values ('2014-06-05 13:45:07')",
        "insert into B_TABELL values ('2014-06-05')",
    });
    run();
    EXPECT_EQ(log.lines, kNothingFound);
    // Tables are read in name order, not in the order of creation, and a statement is told for a
    // table even when it holds no finding.
    EXPECT_EQ(log.statements, (QStringList{"select * from A_TABELL\r\n", "select * from B_TABELL\r\n"}));
    EXPECT_EQ(otherTransactions(connection), 0);  // no transaction held between runs
}

TEST_F(CheckRun, WorkedExampleWithHoursWithoutLeadingZero)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table ORDERS (ORDERNO integer not null primary key, AKTID integer, DELIVERED date)",
        "insert into ORDERS values (512, 77, '2014-06-05 09:30:00')",
        "insert into ORDERS values (513, 78, '2014-06-05 09:31:00')",
        "insert into ORDERS values (514, 79, '2014-06-05 13:30:00')",  // 19 characters
        "insert into ORDERS values (515, 80, '2014-06-05')",
        "create table PRICELIST (VALIDFROM date)",
        "insert into PRICELIST values ('2015-01-02 08:00:00')",
    });
    run();
    // A header has four fields of 20 characters with a blank between them, 83 in all: the table
    // and up to three keys. A finding leaves the table's field empty and puts "column=text" at
    // position 84. AKTID is shown beside the primary key although it is not part of it. Order 514
    // has 19 characters and 515 has 10, so neither appears, and PRICELIST has no key, so its
    // fields are blank.
    EXPECT_EQ(
        log.lines,
        (QStringList{
            "ORDERS" + blanks(14) + " ORDERNO" + blanks(13) + " AKTID" + blanks(15) + " " + blanks(20),
            blanks(21) + "512" + blanks(17) + " 77" + blanks(18) + " " + blanks(20) + " DELIVERED=2014-06-05 9:30:00",
            blanks(21) + "513" + blanks(17) + " 78" + blanks(18) + " " + blanks(20) + " DELIVERED=2014-06-05 9:31:00",
            "PRICELIST" + blanks(74),
            blanks(84) + "VALIDFROM=2015-01-02 8:00:00",
            "Klar.",
        }));
}

TEST_F(CheckRun, FindingRuleAcrossLengths)
{
    platform::FormatSettings formats = checktest::swedishFormats();
    formats.shortDateFormat = "d/M/yyyy '..'";  // 11 characters at midnight for 5/6/2014
    formats.dateSeparator = u'/';
    platform::setCurrentFormatSettings(formats);
    database.execute({
        "create table T (NR integer not null primary key, D date)",
        "insert into T values (1, null)",                     // 0: never
        "insert into T values (2, '2014-06-05')",             // 11: reported
        "insert into T values (3, '2014-06-05 00:00:00.5')",  // the date alone: 11
        "insert into T values (4, '2014-06-05 13:45:07')",    // 20: reported
        "insert into T values (5, '2014-12-15')",             // 13
    });
    run();
    // One header, four findings and "Klar.". The null gives no line. The half second in row 3 does
    // not bring out a time, so its text is the date alone, as at midnight.
    EXPECT_EQ(log.lines.size(), 1 + 4 + 1);
    EXPECT_TRUE(log.lines[1].endsWith("D=5/6/2014 .."));
    EXPECT_TRUE(log.lines[2].endsWith("D=5/6/2014 .."));
    EXPECT_TRUE(log.lines[3].endsWith("D=5/6/2014 .. 13:45:07"));
    EXPECT_TRUE(log.lines[4].endsWith("D=15/12/2014 .."));
}

TEST_F(CheckRun, LengthsTenElevenEighteenNineteenTwenty)
{
    // The last number is the length of the value's text under the two formats. For the fifth case
    // it is 10 for the date, 1 for the blank and 9 for the time with its x, 20 together.
    struct Case {
        const char *dateFormat;
        const char *timeFormat;
        const char *value;
        int length;
    } cases[] = {
        {"yyyy-MM-dd", "hh:mm:ss", "2014-06-05", 10},
        {"yyyy-MM-dd'x'", "hh:mm:ss", "2014-06-05", 11},
        {"yyyy-MM-dd", "h:mm:ss", "2014-06-05 09:30:00", 18},
        {"yyyy-MM-dd", "hh:mm:ss", "2014-06-05 09:30:00", 19},
        {"yyyy-MM-dd", "hh:mm:ss'x'", "2014-06-05 09:30:00", 20},
    };
    database.execute("create table T (D date)");
    for (const Case &c : cases) {
        // Leaves one value in the table for each case, so that the number of lines depends on that
        // value alone.
        database.execute("delete from T");
        database.execute(QStringLiteral("insert into T values ('%1')").arg(c.value));
        platform::FormatSettings formats = checktest::swedishFormats();
        formats.shortDateFormat = c.dateFormat;
        formats.longTimeFormat = c.timeFormat;
        platform::setCurrentFormatSettings(formats);
        run();
        const bool reported = c.length > 10 && c.length != 19;
        // Three lines are the header, the finding and "Klar."; two are the log of a run that found
        // nothing.
        EXPECT_EQ(log.lines.size(), reported ? 3 : 2) << c.length;
        if (reported) {
            // The finding starts after 84 characters, and the 2 is for "D=" before the text.
            EXPECT_EQ(log.lines[1].mid(84).size(), 2 + c.length) << log.lines[1].toStdString();
        }
    }
}

TEST_F(CheckRun, TablesWithDollarAreSkippedAndTablesReadInNameOrder)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table ZETA (D date)",
        "create table ALFA (D date)",
        "create table X$LOGG (D date)",
        "create table RDB$X (D date)",
        "insert into ZETA values ('2014-06-05 09:30:00')",
        "insert into ALFA values ('2014-06-05 09:30:00')",
        "insert into X$LOGG values ('2014-06-05 09:30:00')",
        "insert into RDB$X values ('2014-06-05 09:30:00')",
    });
    run();
    // Two lines for each of the two tables and "Klar.". The tables with a dollar sign hold the
    // same reportable value, so reading either of them would add lines.
    ASSERT_EQ(log.lines.size(), 5);
    EXPECT_TRUE(log.lines[0].startsWith("ALFA "));
    EXPECT_TRUE(log.lines[2].startsWith("ZETA "));
    EXPECT_EQ(log.statements, (QStringList{"select * from ALFA\r\n", "select * from ZETA\r\n"}));
}

TEST_F(CheckRun, TwoFindingsInARowInColumnOrderUnderOneHeader)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table T (NR integer not null primary key, SENARE date, TIDIGARE date, OK date)",
        "insert into T values (1, '2014-06-05 09:30:00', '2014-06-04 08:00:00', '2014-06-04')",
    });
    run();
    // SENARE comes first because it is the earlier column, though its date is the later one. OK is
    // at midnight, has 10 characters and gives no line.
    ASSERT_EQ(log.lines.size(), 4);
    EXPECT_TRUE(log.lines[0].startsWith("T "));
    EXPECT_TRUE(log.lines[1].endsWith("SENARE=2014-06-05 9:30:00"));
    EXPECT_TRUE(log.lines[2].endsWith("TIDIGARE=2014-06-04 8:00:00"));
    EXPECT_EQ(log.lines[3], "Klar.");
}

TEST_F(CheckRun, KeyValuesAsText)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table NEG (NR integer not null, BELOPP numeric(9,2) not null, D date, primary key (NR, BELOPP))",
        "insert into NEG values (-5, 12.50, '2014-06-05 09:30:00')",
        "create table NOLLKEY (AKTID integer, D date)",
        "insert into NOLLKEY values (null, '2014-06-05 09:30:00')",
        "create table LONGKEY (KEY_COLUMN_LONGER_THAN_TWENTY varchar(30) not null primary key, D date)",
        "insert into LONGKEY values ('VALUE_LONGER_THAN_TWENTY_CHARS', '2014-06-05 09:30:00')",
    });
    // The regional separator is a comma; start-up set the decimal separator to a point.
    platform::FormatSettings formats = checktest::swedishFormats(false);
    // The numeric key goes through these settings too: 12.50 is shown as "12.5", with a point and
    // without its last zero.
    formats.decimalSeparator = u'.';
    platform::setCurrentFormatSettings(formats);
    run();
    // Key names and key values are cut at 20 characters, so that the columns stay in line. AKTID
    // stands in the header of NOLLKEY although that table has no primary key, and its null value
    // is shown as blanks.
    EXPECT_EQ(log.lines,
              (QStringList{
                  "LONGKEY" + blanks(13) + " KEY_COLUMN_LONGER_TH" + " " + blanks(20) + " " + blanks(20),
                  blanks(21) + "VALUE_LONGER_THAN_TW" + " " + blanks(20) + " " + blanks(20) + " D=2014-06-05 9:30:00",
                  "NEG" + blanks(17) + " NR" + blanks(18) + " BELOPP" + blanks(14) + " " + blanks(20),
                  blanks(21) + "-5" + blanks(18) + " 12.5" + blanks(16) + " " + blanks(20) + " D=2014-06-05 9:30:00",
                  "NOLLKEY" + blanks(13) + " AKTID" + blanks(15) + " " + blanks(20) + " " + blanks(20),
                  blanks(84) + "D=2014-06-05 9:30:00",
                  "Klar.",
              }));
}

TEST_F(CheckRun, AFailingThirdTableEndsTheRunWithTheLinesSoFar)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    // The computed column of T3 casts 'x1' to a date, which fails when the row is read and not
    // when the table is created.
    database.execute({
        "create table T1 (D date)",
        "create table T2 (D date)",
        "create table T3 (A integer, D computed by (cast('x' || A as date)))",
        "create table T4 (D date)",
        "insert into T1 values ('2014-06-05 09:30:00')",
        "insert into T2 values ('2014-06-05 09:30:00')",
        "insert into T3 (A) values (1)",
        "insert into T4 values ('2014-06-05 09:30:00')",
    });
    const check::RunOutcome outcome = run();
    EXPECT_EQ(outcome.status, Status::Failed);
    EXPECT_TRUE(outcome.error.contains("conversion error")) << outcome.error.toStdString();
    EXPECT_FALSE(outcome.tableNameNotPlain);
    EXPECT_EQ(outcome.failedTable, "T3");
    // Counts tables read to their end, so T3 is not among them.
    EXPECT_EQ(outcome.tablesRead, 2);
    // A header and a finding each for T1 and T2. There is no "Klar." after a failure, and T4 is
    // not reached.
    ASSERT_EQ(log.lines.size(), 4);
    EXPECT_TRUE(log.lines[0].startsWith("T1 "));
    EXPECT_TRUE(log.lines[2].startsWith("T2 "));
    EXPECT_EQ(log.statements.last(), "select * from T2\r\n");
    EXPECT_EQ(log.ended, 1);
    EXPECT_EQ(otherTransactions(connection), 0);
}

TEST_F(CheckRun, NotOpenLeavesTheLogAlone)
{
    log.lines = QStringList{"from an earlier run"};
    // runJob() and not run(), which would connect first. The job fails before it tells of a start,
    // so the earlier log is not cleared, but the end is still told, and a listener can rely on
    // that.
    const check::RunOutcome outcome = runJob();
    EXPECT_EQ(outcome.status, Status::Failed);
    EXPECT_EQ(outcome.error, "Form1.Database: Cannot perform operation -- DB is not open.");
    EXPECT_EQ(log.lines, QStringList{"from an earlier run"});
    EXPECT_EQ(log.started, 0);
    EXPECT_EQ(log.events, QStringList{"ended"});
}

TEST_F(CheckRun, SecondRunUsesTheKeyColumnsFoundInTheFirst)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table T (A integer not null, B integer not null, D date, constraint PK_T primary key (A))",
        "insert into T values (1, 2, '2014-06-05 09:30:00')",
    });
    run();
    ASSERT_TRUE(log.lines[0].startsWith("T" + blanks(19) + " A "));
    // The alterations below are made with the checked connection closed. The same Connection
    // object is opened again by the next run and still has the key columns it learned.
    connection.setConnected(false);
    database.execute({"alter table T drop constraint PK_T", "alter table T add constraint PK_T primary key (B)"});
    run();
    // The primary key is B by now; the header still names A.
    EXPECT_TRUE(log.lines[0].startsWith("T" + blanks(19) + " A ")) << log.lines[0].toStdString();
}

TEST_F(CheckRun, AStopKeepsTheLogAndEndsTheTransaction)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table T (NR integer, D date)",
        "insert into T values (1, '2014-06-05 09:30:00')",
        "insert into T values (2, '2014-06-05 09:30:00')",
        "create table U (D date)",
        "insert into U values ('2014-06-05 09:30:00')",
    });
    // Called on the run's own thread, from within the run, when the header and the first finding
    // have been logged. current is null outside a run, hence the test for it.
    log.atEvent = [this] {
        if (log.lines.size() == 2 && current)
            current->requestStop();
    };
    const check::RunOutcome outcome = run();
    EXPECT_EQ(outcome.status, Status::Stopped);
    EXPECT_TRUE(outcome.error.isEmpty());
    EXPECT_EQ(log.lines.size(), 2);  // header and the first finding; no "Klar."
    EXPECT_EQ(log.ended, 1);
    // Without this the next run would be stopped at its second line as well.
    log.atEvent = nullptr;
    EXPECT_EQ(otherTransactions(connection), 0);
    // The cancel the stop sent does not reach into the next run.
    EXPECT_EQ(runJob().status, Status::Done);
    // A new run starts its log afresh: a header and two findings for T, a header and one finding
    // for U, and "Klar.".
    EXPECT_EQ(log.lines.size(), 6);
}

TEST_F(CheckRun, TheRunReadsInAReadOnlyTransaction)
{
    database.execute({"create table T (D date)", "insert into T values ('2014-06-05')"});
    QString readOnly;
    // The question is put at "opened", since the transaction of the run exists only while the run
    // goes on.
    log.atEvent = [&] {
        if (log.events.last() != "opened")
            return;
        // Another transaction of the same attachment looks at the run's one.
        db::DbTransaction other(connection, {"read", "read_committed", "rec_version", "nowait"});
        db::Dataset monitor;
        monitor.setDatabase(&connection);
        monitor.setTransaction(&other);
        monitor.selectSql = QStringList{
            "select mon$read_only from mon$transactions "
            "where mon$attachment_id = current_connection "
            "and mon$transaction_id <> current_transaction"};
        monitor.open();
        readOnly = monitor.field(0).asString();
        // The first row was the run's transaction; a second one would mean that the value above
        // might belong to some other.
        monitor.next();
        EXPECT_TRUE(monitor.atEnd()) << "more than one other transaction";
    };
    run();
    // The string stays empty, and the test fails, if no table was opened and the question was
    // never put.
    EXPECT_EQ(readOnly, "1");
}

TEST_F(CheckRun, RowsReadAreToldAtMostTenTimesASecond)
{
    // The block inserts ten rows in one statement, with i from 0 to 9.
    database.execute({
        "create table T (NR integer, D date)",
        "execute block as declare i integer = 0; begin while (i < 10) do begin "
        "insert into T values (:i, '2014-06-05'); i = i + 1; end end",
    });
    // The run waits after rows 3, 6 and 9 for longer than the interval, so
    // that it lasts several intervals on any machine; with holds about, it
    // looks at every row whether to tell.
    std::vector<std::unique_ptr<check::RunHold>> holds;
    // All holds are made before the run starts, and they outlive the releasing thread, which uses
    // them by reference.
    for (const int rows : {3, 6, 9})
        holds.push_back(std::make_unique<check::RunHold>(check::RunPoint::RowFetch, QStringLiteral("T"), rows));
    // The run holds up this thread, so another one has to release it.
    std::thread releaser([&] {
        for (const std::unique_ptr<check::RunHold> &hold : holds) {
            if (!hold->waitUntilReached(fbtest::kEventWaitMs))
                return;
            // Longer than the 100 ms between two tellings, so that one falls due after each hold.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            hold->release();
        }
    });
    QElapsedTimer clock;
    std::vector<qint64> told;
    log.atEvent = [&] {
        if (log.events.last() == "rows")
            told.push_back(clock.elapsed());
    };
    clock.start();
    // Every row handed out, so that rows are told while the table is read.
    const check::RunOutcome outcome = run({false, false});
    // Joined before the first assertion that can leave the test, because destroying a thread that
    // is still joinable ends the whole process.
    releaser.join();
    EXPECT_EQ(log.lines, kNothingFound);
    EXPECT_EQ(outcome.rows, 10);
    // Once after each wait, and never twice within the interval.
    ASSERT_GE(told.size(), 3u);
    // The times are taken on the test's own clock, a little after the run decides to tell, so the
    // bound leaves a millisecond of slack.
    for (std::size_t i = 1; i < told.size(); ++i)
        EXPECT_GE(told[i] - told[i - 1], 99) << "event " << i;
}

TEST_F(CheckRunDialect3, ANameDialectOneCannotWriteEndsTheRunBeforeReadingAnotherTable)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    // In dialect 3 a date holds the day alone, so the columns here are timestamps, where the
    // dialect-1 tests write date.
    database.execute({
        "create table A (D timestamp)",
        "create table \"A B\" (D timestamp)",
        "insert into A values ('2014-06-05 09:30:00')",
        "insert into \"A B\" values ('2014-06-05 09:30:00')",
    });
    // Without quotes "select * from A B" is valid SQL that reads table A under the alias B. Sent
    // as it stands, it would log the rows of A as those of the other table, so the run has to end
    // here.
    const check::RunOutcome outcome = run();
    EXPECT_EQ(outcome.status, Status::Failed);
    EXPECT_TRUE(outcome.tableNameNotPlain);
    EXPECT_EQ(outcome.failedTable, "A B");
    // Table A once, from its own statement; "select * from A B" was never sent.
    EXPECT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.statements, QStringList{"select * from A\r\n"});
    EXPECT_EQ(log.ended, 1);
}

TEST_F(CheckRunDialect3, ALowerCaseNameIsNotReadAsItsUpperCaseTwin)
{
    database.execute({
        "create table \"orders\" (D timestamp)",
        "create table ORDERS (D timestamp)",
    });
    // ORDERS sorts before "orders" and is read. The lower-case name written without quotes would
    // mean ORDERS again, so the run fails instead of reading that table twice.
    EXPECT_EQ(run().status, Status::Failed);
    EXPECT_EQ(log.statements, QStringList{"select * from ORDERS\r\n"});
}

TEST_F(CheckRunDialect3, LowerCaseAktidKeyShowsTheValueTwice)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table T (\"aktid\" integer not null primary key, D timestamp, DD date)",
        "insert into T values (7, '2014-06-05 09:30:00', '2014-06-05')",
    });
    run();
    ASSERT_EQ(log.lines.size(), 3);
    // The key aktid and the column AKTID take a field each: the lower-case key does not count as
    // AKTID already shown, yet the value for AKTID is found in it, so 7 stands in both.
    EXPECT_EQ(log.lines[0], "T" + blanks(19) + " aktid" + blanks(15) + " AKTID" + blanks(15) + " " + blanks(20));
    EXPECT_EQ(log.lines[1],
              blanks(21) + "7" + blanks(19) + " 7" + blanks(19) + " " + blanks(20) + " D=2014-06-05 9:30:00");
}

// A dialect-3 table may have a quoted column named as a context variable;
// a dialect-1 statement that names it bare reads the variable instead: the
// user's name for a key USER, today for CURRENT_TIMESTAMP in a condition.
// Under formats whose condition the engine tests, reading less gives the
// same log as reading every row of every column, for a key, a measured
// column and a condition on such a name, and where the list would hold every
// column of the table.
TEST_F(CheckRunDialect3, ColumnsNamedAsContextVariablesAreReadAsTheColumns)
{
    platform::FormatSettings polish =
        platform::formatSettingsFromPatterns(platform::localePatterns(QLocale(QStringLiteral("pl_PL"))));
    polish.decimalSeparator = u'.';
    // Makes sure that these formats give a condition for the engine to test; otherwise the runs
    // below would not try the names in one.
    ASSERT_EQ(check::FindingCondition::compile(polish).kind(), check::FindingCondition::Kind::Condition);
    platform::setCurrentFormatSettings(polish);
    // In these formats the day has no leading zero: 2014-06-05 09:30:00 is "5.06.2014 09:30:00",
    // 18 characters and a finding, while the 15th at 13:45:07 gives 19 and none. BARA has a single
    // column, so its list of needed columns is the whole table.
    database.execute({
        "create table NYCKEL (\"USER\" integer not null primary key, \"CURRENT_TIMESTAMP\" timestamp, "
        "NOW timestamp, \"CURRENT_ROLE\" integer, \"CURRENT_USER\" integer, TEXT varchar(10))",
        "insert into NYCKEL values (512, '2014-06-05 09:30:00', '2014-06-05', 1, 2, 'a')",
        "insert into NYCKEL values (513, '2014-06-15 13:45:07', '2014-06-05 09:31:00', 3, 4, 'b')",
        "insert into NYCKEL values (514, '2014-06-05', null, 5, 6, 'c')",
        "create table BARA (\"CURRENT_TIMESTAMP\" timestamp)",
        "insert into BARA values ('2014-06-05 09:30:00')",
        "insert into BARA values ('2014-06-15 13:45:07')",
        "create table DAG (NR integer not null primary key, \"CURRENT_DATE\" timestamp, "
        "\"CURRENT_TIME\" timestamp)",
        "insert into DAG values (1, '2014-06-05 09:30:00', '2014-06-05 08:00:00')",
    });
    // The run to compare with: both options off, so every column and row is read.
    run({false, false});
    // Copied, because the next run replaces log.lines.
    const QStringList everything = log.lines;
    ASSERT_EQ(log.outcome.status, Status::Done) << log.outcome.error.toStdString();
    ASSERT_GT(log.outcome.findings, 0);
    // The key's value, not the user's name.
    EXPECT_TRUE(everything.contains(blanks(21) + "512" + blanks(17) + " " + blanks(20) + " " + blanks(20) +
                                    " CURRENT_TIMESTAMP=5.06.2014 09:30:00"))
        << everything.join(u'\n').toStdString();
    // First the shorter column list alone, then the condition as well, so that a difference shows
    // which of the two caused it.
    for (const check::ReadOptions options : {check::ReadOptions{true, false}, check::ReadOptions{true, true}}) {
        run(options);
        EXPECT_EQ(log.outcome.status, Status::Done) << log.outcome.error.toStdString();
        EXPECT_EQ(log.lines, everything) << "needed columns only " << options.neededColumnsOnly << ", prefilter "
                                         << options.prefilter;
    }
}

TEST_F(CheckRunDialect3, DateOnlyAndTimeOnlyColumnsAreNeverTested)
{
    platform::FormatSettings formats = checktest::swedishFormats();
    formats.shortDateFormat = "dddd d MMMM yyyy";  // every date is longer than 10 characters
    platform::setCurrentFormatSettings(formats);
    database.execute({
        "create table T (DD date, TT time)",
        "insert into T values ('2014-06-05', '09:30:00')",
    });
    run();
    EXPECT_EQ(log.lines, kNothingFound);
}

}  // namespace

namespace {

using checktest::CheckRun;
using Status = check::RunOutcome::Status;

// What the run sends to the server: the needed columns only, and the finding
// rule of the formats as a condition, so that the engine hands out only rows
// that may hold a finding.
TEST_F(CheckRun, OnlyTheNeededColumnsAndRowsAreAskedFor)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table WIDE (ID integer not null primary key, TEXT varchar(40), AKTID integer, D date, "
        "BELOPP numeric(9,2))",
        "insert into WIDE values (1, 'a', 7, '2014-06-05 09:30:00', 1.5)",
        "insert into WIDE values (2, 'b', 8, '2014-06-05 10:30:00', 2.5)",
    });
    QString sent;
    // Asks while the run is still reading, when its statement can be seen in the monitoring table.
    // The text is appended at each finding, so the comparison below relies on there being just
    // one.
    log.atEvent = [&] {
        if (log.events.last() != "finding")
            return;
        db::DbTransaction look(connection, {"read", "read_committed", "rec_version", "nowait"});
        db::Dataset monitor;
        monitor.setDatabase(&connection);
        monitor.setTransaction(&look);
        monitor.selectSql = QStringList{
            "select cast(mon$sql_text as varchar(2000)) from mon$statements where mon$attachment_id = "
            "current_connection and mon$sql_text starting with 'select ID'"};
        monitor.open();
        for (; !monitor.atEnd(); monitor.next())
            sent += monitor.field(0).asString();
    };
    const check::RunOutcome outcome = run();
    EXPECT_EQ(outcome.status, Status::Done) << outcome.error.toStdString();
    // An hour below 10 has one digit and makes the text 18 characters long. The part in brackets
    // leaves out midnight, which shows the date alone: 0:30 passes by its minute, while half a
    // second after midnight does not reach the 1. So 09:30 is handed out and 10:30 is not. TEXT
    // and BELOPP are not asked for.
    EXPECT_EQ(sent,
              "select ID,AKTID,D from WIDE where extract(hour from D) < 10 and (extract(hour from D) > 0 or "
              "extract(minute from D) > 0 or extract(second from D) >= 1)");
    // The statement label names the table as ever.
    EXPECT_EQ(log.statements, QStringList{"select * from WIDE\r\n"});
    EXPECT_EQ(log.lines.size(), 3);
    EXPECT_EQ(log.outcome.rows, 2);  // the rows the engine walked; it handed out one
}

// A table without a date-time column is prepared, which tells its columns,
// and never executed: a computed column that fails on every row it is read
// for never gets to fail.
TEST_F(CheckRun, ATableWithoutDateTimeColumnsIsNeverRead)
{
    database.execute({
        "create table T (A integer, B computed by (cast('x' || A as integer)))",
        "insert into T (A) values (1)",
    });
    // Connected by hand, since the second job below is built directly on the same connection.
    connect();
    EXPECT_EQ(runJob().status, Status::Done);
    EXPECT_EQ(log.statements, QStringList{"select * from T\r\n"});
    EXPECT_EQ(log.outcome.rows, 0);

    // The counterpart: with both options off the row is read, the cast of 'x1' to an integer
    // fails, and this shows that the first run passed only by not reading.
    fbtest::RecordingListener everything;
    check::CheckJob reading(connection, platform::currentFormatSettings(), everything, {false, false});
    reading.run();
    EXPECT_EQ(everything.outcome.status, Status::Failed);
    EXPECT_TRUE(everything.outcome.error.contains("conversion error")) << everything.outcome.error.toStdString();
}

// Under formats that give no finding for any value the engine can store
// (Swedish: 10 or 19 characters), no table is read at all.
TEST_F(CheckRun, FormatsWithoutFindingsReadNoRow)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(true));
    database.execute({
        "create table T (ID integer not null primary key, D date)",
        "insert into T values (1, '2014-06-05 09:30:00')",
        "insert into T values (2, '2014-06-05')",
    });
    EXPECT_EQ(run().status, Status::Done);
    EXPECT_EQ(log.lines, kNothingFound);
    // The statement is still told to the listener, although no row is fetched with it.
    EXPECT_EQ(log.statements, QStringList{"select * from T\r\n"});
    EXPECT_EQ(log.outcome.rows, 0);
}

// The key columns of all tables come in one statement per run, and a key
// is still read once in the program's life.
TEST_F(CheckRun, KeyColumnsOfEveryTableInOneStatement)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table A (ID integer not null primary key, D date)",
        "create table B (X integer not null, Y integer not null, D date, primary key (X, Y))",
        "create table C (D date)",
        "insert into A values (1, '2014-06-05 09:30:00')",
        "insert into B values (1, 2, '2014-06-05 09:30:00')",
        "insert into C values ('2014-06-05 09:30:00')",
    });
    connect();
    // A name without a table, as NOSUCH, is allowed in the list and does not disturb the others.
    connection.loadPrimaryKeyColumns({"A", "B", "C", "NOSUCH"});
    EXPECT_EQ(connection.primaryKeyColumns("A"), QStringList{"ID"});
    EXPECT_EQ(connection.primaryKeyColumns("B"), (QStringList{"X", "Y"}));
    // That a table has no key is remembered as well, as an empty list.
    EXPECT_EQ(connection.primaryKeyColumns("C"), QStringList{});
    // Known now: a key changed later is not seen, also not by a run.
    database.execute({"delete from C", "alter table C add ID integer not null", "alter table C add primary key (ID)",
                      "insert into C values ('2014-06-05 09:30:00', 5)"});
    connection.setConnected(false);
    EXPECT_EQ(run().status, Status::Done);
    // The header's 83 characters with no key in them; had the new key been seen, ID would stand
    // after the table's name.
    EXPECT_TRUE(log.lines.contains("C" + QString(82, u' '))) << log.lines.join("|").toStdString();
}

}  // namespace

namespace {

using checktest::CheckRun;

// A table's statement is written from one catalog of every table's columns
// and keys, read for the run: each table costs one prepare, not "select *"
// first and its own statement after, and the run one statement handle for
// all of them. Each prepare is a round trip through a server.
TEST_F(CheckRun, EachTableIsPreparedOnceOnOneHandle)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    constexpr int kTables = 12;
    QStringList statements;
    for (int i = 0; i < kTables; ++i)
        statements << QStringLiteral(
                          "create table T%1 (ID integer not null primary key, AKTID integer, D date, "
                          "N varchar(10))")
                          .arg(i)
                   << QStringLiteral("insert into T%1 values (1, 2, '2014-06-05 09:30:00', 'x')").arg(i);
    database.execute(statements);
    fbtest::ObservedClient client;
    ASSERT_TRUE(client.usable());
    // Set before connect(), so that the connection is opened through the observed library.
    connection.libraryName = fbtest::ObservedClient::libraryName();
    connect();
    // Made between the attach and the run, so that the numbers below are those of the run.
    fbtest::ObservedClient counting;
    EXPECT_EQ(runJob().status, check::RunOutcome::Status::Done);
    // A header and a finding for each table and "Klar.": 25 lines for 12 tables, so each table
    // really was read.
    EXPECT_EQ(log.lines.size(), 2 * kTables + 1);
    // The table list and the catalog besides.
    EXPECT_EQ(counting.prepares(), kTables + 2);
    // One handle for the table list, one for the catalog and one shared by all the tables; the
    // number does not grow with kTables.
    EXPECT_EQ(counting.allocations(), 3);
}

}  // namespace
