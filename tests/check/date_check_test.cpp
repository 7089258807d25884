/*
 * Runs the date check against a database and compares what it logs. A test sets the format
 * settings and builds its tables with database.execute, then calls run() and looks at log.lines,
 * progress and the started and ended counters. A date is reported by the length of its formatted
 * text: longer than 10 characters and not exactly 19. The formats must therefore be in place
 * before run(), as they decide which rows count as findings. The log holds a header for a table
 * with findings, a line per finding, and "Klar." when the run gets to its end.
 */
#include "check/check_error.h"
#include "db/database_error.h"
#include "tests/check/check_fixture.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using checktest::CheckRun;
using checktest::CheckRunDialect3;

// The whole log of a run without findings. With findings "Klar." still closes the log but the
// second line is absent, so a clean run gives 2 lines and a single finding gives 3: header,
// finding, "Klar.".
const QStringList kNothingFound{"Klar.", "Hittade inga felaktiga datum"};

// Padding for the fixed log layout: four cells of 20 characters with a space between them, 4 * 20
// + 3 = 83. The first cell is the table name and the other three are for key columns. After one
// more space the finding text starts at index 84, which is why blanks(84) and mid(84) turn up
// below.
QString blanks(int n) { return QString(n, u' '); }

// A database without user tables is a normal run: the two events still come in a pair, and
// progress stays empty because no table was read.
TEST_F(CheckRun, NoUserTables)
{
    run();
    EXPECT_EQ(log.lines, kNothingFound);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(progress.isEmpty());
}

TEST_F(CheckRun, AllCleanShowsTheLastTableRead)
{
    // B_TABELL is created first so that the progress order can only come from sorting by name. The
    // values format to 19 and 10 characters, the two lengths that are not reported.
    database.execute({
        "create table B_TABELL (D date)",
        "create table A_TABELL (D date)",
        "insert into A_TABELL values ('2014-06-05 13:45:07')",
        "insert into B_TABELL values ('2014-06-05')",
    });
    run();
    EXPECT_EQ(log.lines, kNothingFound);
    EXPECT_EQ(progress, (QStringList{"select * from A_TABELL\r\n", "select * from B_TABELL\r\n"}));
    EXPECT_FALSE(set.Transaction.Active());  // no transaction held between runs
}

TEST_F(CheckRun, WorkedExampleWithHoursWithoutLeadingZero)
{
    // Without the leading zero 09:30:00 becomes 9:30:00, so the text is 10 + 1 + 7 = 18 characters
    // and is reported. 13:30:00 keeps two digits and gives 19, and midnight shows the date alone
    // with 10, so orders 514 and 515 stay out of the log.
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
    // AKTID is not part of the primary key of ORDERS, yet it gets the cell after the key columns.
    // PRICELIST has neither a key nor AKTID, so its header is the name and blanks up to 83
    // characters.
    EXPECT_EQ(log.lines, (QStringList{
                             "ORDERS" + blanks(14) + " ORDERNO" + blanks(13) + " AKTID" + blanks(15) + " " + blanks(20),
                             blanks(21) + "512" + blanks(17) + " 77" + blanks(18) + " " + blanks(20) +
                                 " DELIVERED=2014-06-05 9:30:00",
                             blanks(21) + "513" + blanks(17) + " 78" + blanks(18) + " " + blanks(20) +
                                 " DELIVERED=2014-06-05 9:31:00",
                             "PRICELIST" + blanks(74),
                             blanks(84) + "VALIDFROM=2015-01-02 8:00:00",
                             "Klar.",
                         }));
}

TEST_F(CheckRun, FindingRuleAcrossLengths)
{
    platform::FormatSettings formats = checktest::swedishFormats();
    formats.ShortDateFormat = "d/M/yyyy '..'";  // 11 characters at midnight for 5/6/2014
    formats.DateSeparator = u'/';
    platform::setCurrentFormatSettings(formats);
    database.execute({
        "create table T (NR integer not null primary key, D date)",
        "insert into T values (1, null)",                        // 0: never
        "insert into T values (2, '2014-06-05')",                // 11: reported
        "insert into T values (3, '2014-06-05 00:00:00.5')",     // the date alone: 11
        "insert into T values (4, '2014-06-05 13:45:07')",       // 20: reported
        "insert into T values (5, '2014-12-15')",                // 13
    });
    run();
    // Header, four findings and "Klar."; only the null row is left out. Row 3 shows that half a
    // second past midnight still formats as a bare date, with no time part.
    EXPECT_EQ(log.lines.size(), 1 + 4 + 1);
    EXPECT_TRUE(log.lines[1].endsWith("D=5/6/2014 .."));
    EXPECT_TRUE(log.lines[2].endsWith("D=5/6/2014 .."));
    EXPECT_TRUE(log.lines[3].endsWith("D=5/6/2014 .. 13:45:07"));
    EXPECT_TRUE(log.lines[4].endsWith("D=15/12/2014 .."));
}

// Walks both sides of the two exempt lengths. The quoted 'x' in a format is literal text that adds
// one character, taking 10 to 11 and 19 to 20.
TEST_F(CheckRun, LengthsTenElevenEighteenNineteenTwenty)
{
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
        database.execute("delete from T");
        database.execute(QStringLiteral("insert into T values ('%1')").arg(c.value));
        platform::FormatSettings formats = checktest::swedishFormats();
        formats.ShortDateFormat = c.dateFormat;
        formats.LongTimeFormat = c.timeFormat;
        platform::setCurrentFormatSettings(formats);
        run();
        const bool reported = c.length > 10 && c.length != 19;
        // The count is exact on every pass, so lines left over from the previous pass would break
        // it.
        EXPECT_EQ(log.lines.size(), reported ? 3 : 2) << c.length;
        if (reported) {
            // From index 84 the line holds "D=" and the formatted date, hence 2 more than the
            // length of the date text.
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
    // Header and finding for ALFA, the same for ZETA, then "Klar.". Both tables with a dollar sign
    // hold a value that would have been reported, so reading either of them would add lines.
    ASSERT_EQ(log.lines.size(), 5);
    EXPECT_TRUE(log.lines[0].startsWith("ALFA "));
    EXPECT_TRUE(log.lines[2].startsWith("ZETA "));
    EXPECT_EQ(progress, (QStringList{"select * from ALFA\r\n", "select * from ZETA\r\n"}));
}

TEST_F(CheckRun, TwoFindingsInARowInColumnOrderUnderOneHeader)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table T (NR integer not null primary key, SENARE date, TIDIGARE date, OK date)",
        "insert into T values (1, '2014-06-05 09:30:00', '2014-06-04 08:00:00', '2014-06-04')",
    });
    run();
    // Both findings come from one row but each gets its own line, in the order the columns were
    // declared. OK holds a bare date of 10 characters and is passed over.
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
    formats.DecimalSeparator = u'.';
    platform::setCurrentFormatSettings(formats);
    run();
    // Names and values are cut at 20 characters to keep the columns aligned. The numeric 12.50
    // appears as 12.5, without its trailing zero and with the point set above. A null key value
    // leaves its cell blank, so the NOLLKEY finding has 84 blanks before its text, though its
    // header does name AKTID.
    EXPECT_EQ(log.lines, (QStringList{
                             "LONGKEY" + blanks(13) + " KEY_COLUMN_LONGER_TH" + " " + blanks(20) + " " + blanks(20),
                             blanks(21) + "VALUE_LONGER_THAN_TW" + " " + blanks(20) + " " + blanks(20) +
                                 " D=2014-06-05 9:30:00",
                             "NEG" + blanks(17) + " NR" + blanks(18) + " BELOPP" + blanks(14) + " " + blanks(20),
                             blanks(21) + "-5" + blanks(18) + " 12.5" + blanks(16) + " " + blanks(20) +
                                 " D=2014-06-05 9:30:00",
                             "NOLLKEY" + blanks(13) + " AKTID" + blanks(15) + " " + blanks(20) + " " + blanks(20),
                             blanks(84) + "D=2014-06-05 9:30:00",
                             "Klar.",
                         }));
}

// Reading T3 fails because its computed column casts 'x1' to an integer. The findings of T1 and T2
// stay in the log, T4 is not reached and "Klar." is not written. The error goes on to the caller,
// but the ended event, the transaction and the running flag must be settled first.
TEST_F(CheckRun, AFailingThirdTableEndsTheRunWithTheLinesSoFar)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table T1 (D date)",
        "create table T2 (D date)",
        "create table T3 (A integer, B computed by (cast('x' || A as integer)))",
        "create table T4 (D date)",
        "insert into T1 values ('2014-06-05 09:30:00')",
        "insert into T2 values ('2014-06-05 09:30:00')",
        "insert into T3 (A) values (1)",
        "insert into T4 values ('2014-06-05 09:30:00')",
    });
    EXPECT_THROW(run(), db::DatabaseError);
    ASSERT_EQ(log.lines.size(), 4);
    EXPECT_TRUE(log.lines[0].startsWith("T1 "));
    EXPECT_TRUE(log.lines[2].startsWith("T2 "));
    // T3 has no entry here, so a statement is shown in progress only once its table could be read.
    EXPECT_EQ(progress.last(), "select * from T2\r\n");
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(set.Transaction.Active());
    EXPECT_FALSE(check.running());
}

TEST_F(CheckRun, NotOpenLeavesTheLogAlone)
{
    log.lines = QStringList{"from an earlier run"};
    // RunCheck is called directly, as run() would see to the connection. The refusal has to come
    // before the log is cleared and before the started event, so that the earlier result stays on
    // view.
    EXPECT_THROW(check.RunCheck(), db::DatabaseError);
    EXPECT_EQ(log.lines, QStringList{"from an earlier run"});
    EXPECT_EQ(started, 0);
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(check.running());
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
    // The key columns found in the first run are kept by the check across a disconnect. The
    // primary key moves from A to B in between, yet the second header still names A.
    set.Database.setConnected(false);
    database.execute({"alter table T drop constraint PK_T", "alter table T add constraint PK_T primary key (B)"});
    run();
    EXPECT_TRUE(log.lines[0].startsWith("T" + blanks(19) + " A ")) << log.lines[0].toStdString();
}

TEST_F(CheckRun, StopAtAMessagePointKeepsTheLogAndEndsTheTransaction)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table T (NR integer, D date)",
        "insert into T values (1, '2014-06-05 09:30:00')",
        "insert into T values (2, '2014-06-05 09:30:00')",
        "create table U (D date)",
        "insert into U values ('2014-06-05 09:30:00')",
    });
    // Two lines means the header and the first finding are written. The stop must take effect
    // before the second row adds a third line, so a message point has to fall between the two
    // findings. A stop is no error: run() returns normally, and table U is left unread.
    atMessagePoint = [this] {
        if (log.lines.size() == 2)
            check.requestStop();
    };
    run();
    EXPECT_EQ(log.lines.size(), 2);  // header and the first finding; no "Klar."
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(set.Transaction.Active());
    EXPECT_FALSE(check.running());
}

TEST_F(CheckRun, ASecondStartDuringARunIsRefused)
{
    database.execute({"create table T (D date)", "insert into T values ('2014-06-05')"});
    int nested = 0;
    // The nested call must return quietly, without an exception, a second started event or any
    // change to the log of the outer run. The nested counter proves that the hook was really
    // reached.
    atMessagePoint = [&] {
        ++nested;
        check.RunCheck();  // as a click on "Kör" at a message point would
    };
    run();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(log.lines, kNothingFound);
    EXPECT_GE(nested, 1);
}

TEST_F(CheckRun, TheRunReadsInAReadOnlyTransaction)
{
    database.execute({"create table T (D date)", "insert into T values ('2014-06-05')"});
    QString readOnly;
    atMessagePoint = [&] {
        // Another transaction of the same attachment looks at the run's one.
        db::DbTransaction other(set.Database, {"read", "read_committed", "rec_version", "nowait"});
        db::Dataset monitor;
        monitor.setDatabase(&set.Database);
        monitor.setTransaction(&other);
        // The query leaves out its own transaction, so the one row that remains is the transaction
        // of the run. A second row would make the answer ambiguous, which the Eof test after
        // Next() rules out.
        monitor.SelectSQL = QStringList{"select mon$read_only from mon$transactions "
                                        "where mon$attachment_id = current_connection "
                                        "and mon$transaction_id <> current_transaction"};
        monitor.Open();
        readOnly = monitor.Fields(0).AsString();
        monitor.Next();
        EXPECT_TRUE(monitor.Eof()) << "more than one other transaction";
    };
    run();
    EXPECT_EQ(readOnly, "1");
}

TEST_F(CheckRun, LongTablesStillLetMessagesThrough)
{
    // The rows hold bare dates that are not reported, so the log stays clean and the table is
    // there only to make the reading take long enough for the clock to matter.
    database.execute({
        "create table T (NR integer, D date)",
        "execute block as declare i integer = 0; begin while (i < 400000) do begin "
        "insert into T values (:i, '2014-06-05'); i = i + 1; end end",
    });
    run();
    EXPECT_EQ(log.lines, kNothingFound);
    // One point when the table opens; the rest come from the clock while reading.
    EXPECT_GE(messagePoints, 2);
}

// Sent without quotes, "select * from A B" is valid SQL that reads table A under the alias B. The
// findings of A would then be logged again under the wrong name, so the run has to end with an
// error instead of sending it.
TEST_F(CheckRunDialect3, ANameDialectOneCannotWriteEndsTheRunBeforeReadingAnotherTable)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table A (D timestamp)",
        "create table \"A B\" (D timestamp)",
        "insert into A values ('2014-06-05 09:30:00')",
        "insert into \"A B\" values ('2014-06-05 09:30:00')",
    });
    try {
        run();
        FAIL() << "no error";
    } catch (const check::CheckError &error) {
        EXPECT_TRUE(error.message().contains("\"A B\"")) << error.what();
    }
    // Table A once, from its own statement; "select * from A B" was never sent.
    EXPECT_EQ(log.lines.size(), 2);
    EXPECT_EQ(progress, QStringList{"select * from A\r\n"});
    EXPECT_EQ(ended, 1);
}

// An unquoted name is folded to upper case, so a statement for "orders" would silently read
// ORDERS. The upper-case table sorts first and is read; the run then ends at its twin.
TEST_F(CheckRunDialect3, ALowerCaseNameIsNotReadAsItsUpperCaseTwin)
{
    database.execute({
        "create table \"orders\" (D timestamp)",
        "create table ORDERS (D timestamp)",
    });
    EXPECT_THROW(run(), check::CheckError);
    EXPECT_EQ(progress, QStringList{"select * from ORDERS\r\n"});
}

// The key column aktid does not count as AKTID when the header is put together, so AKTID is added
// as a further cell. Fetching the value ignores case, so both cells show 7.
TEST_F(CheckRunDialect3, LowerCaseAktidKeyShowsTheValueTwice)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table T (\"aktid\" integer not null primary key, D timestamp, DD date)",
        "insert into T values (7, '2014-06-05 09:30:00', '2014-06-05')",
    });
    run();
    ASSERT_EQ(log.lines.size(), 3);
    EXPECT_EQ(log.lines[0], "T" + blanks(19) + " aktid" + blanks(15) + " AKTID" + blanks(15) + " " + blanks(20));
    EXPECT_EQ(log.lines[1],
              blanks(21) + "7" + blanks(19) + " 7" + blanks(19) + " " + blanks(20) + " D=2014-06-05 9:30:00");
}

// In dialect 3 a date column has no time part and a time column no date; only timestamp columns
// are tested. The long format would make the date a finding if its column were looked at.
TEST_F(CheckRunDialect3, DateOnlyAndTimeOnlyColumnsAreNeverTested)
{
    platform::FormatSettings formats = checktest::swedishFormats();
    formats.ShortDateFormat = "dddd d MMMM yyyy";  // every date is longer than 10 characters
    platform::setCurrentFormatSettings(formats);
    database.execute({
        "create table T (DD date, TT time)",
        "insert into T values ('2014-06-05', '09:30:00')",
    });
    run();
    EXPECT_EQ(log.lines, kNothingFound);
}

}  // namespace
