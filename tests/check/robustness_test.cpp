/*
 * Runs the check on databases of unusual shape: a very wide table, a row of nulls in many column
 * types, very long keys and names, and two thousand tables. Most tests fill the fixture's
 * database, call run() and compare the log's lines or the statements it recorded. The last one
 * also counts the statements prepared through an observed client library.
 */
#include "tests/check/check_fixture.h"
#include "tests/support/log_text.h"
#include "tests/support/observed_client.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using checktest::CheckRun;
using checktest::CheckRunDialect3;

using fbtest::blanks;

TEST_F(CheckRun, ATableWithFiveHundredColumns)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    QStringList columns{"NR integer not null primary key"};
    // Gives C001 to C499, where every fifth column is a date, 99 in all. Only C005 and C495 get a
    // value, so the rest also show that null dates are passed over.
    for (int i = 1; i < 500; ++i)
        columns << QStringLiteral("C%1 %2").arg(i, 3, 10, QChar('0')).arg(i % 5 == 0 ? "date" : "integer");
    database.execute("create table WIDE (" + columns.join(", ") + ")");
    database.execute("insert into WIDE (NR, C005, C495) values (1, '2014-06-05 09:30:00', '2014-06-05 10:30:00')");
    run();
    // C495 at 10:30 has 19 characters and is not reported.
    ASSERT_EQ(log.lines.size(), 3);
    // 09:30 is written "9:30:00", which makes the text 18 characters long.
    EXPECT_TRUE(log.lines[1].endsWith(" C005=2014-06-05 9:30:00"));
    EXPECT_EQ(log.lines[2], "Klar.");
}

TEST_F(CheckRunDialect3, EveryColumnTypeNullInOneRow)
{
    // Dialect 3 has date, time and timestamp as three types, while in dialect 1 a date also holds
    // the time of day.
    database.execute({
        "create table ALLTYPES (SM smallint, I integer, BI bigint, N numeric(18,4), DE decimal(9,2), F float, "
        "DP double precision, C char(10), V varchar(20), D date, T time, TS timestamp, BO boolean, "
        "BL blob sub_type 0, TX blob sub_type 1, AKTID integer)",
        "insert into ALLTYPES (SM) values (null)",
    });
    run();
    EXPECT_EQ(log.lines, (QStringList{"Klar.", "Hittade inga felaktiga datum"}));
}

TEST_F(CheckRun, VeryLongTextColumnsAndKeys)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    // 1003 characters, just what the column takes. The different ending would show if the log kept
    // the end of the key instead of its start.
    const QString longKey = QString(1000, u'K') + "END";
    database.execute({
        "create table LONGTEXT (NAMN varchar(1003) not null primary key, STOR char(32767), D date)",
        QStringLiteral("insert into LONGTEXT values ('%1', 'x', '2014-06-05 09:30:00')").arg(longKey),
    });
    run();
    ASSERT_EQ(log.lines.size(), 3);
    // The table's place and a blank, then three key places of 20 with a blank between them: 21 +
    // 20 + 1 + 20 + 1 + 20 = 83 characters before the column's text.
    EXPECT_EQ(log.lines[1],
              blanks(21) + QString(20, u'K') + " " + blanks(20) + " " + blanks(20) + " D=2014-06-05 9:30:00");
}

TEST_F(CheckRun, TableNamesOfTheLongestLength)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    const QString name = "T234567890123456789012345678901";  // 31 characters, the longest the engine takes
    database.execute({"create table " + name + " (D date)", "insert into " + name + " values ('2014-06-05 09:30:00')"});
    run();
    ASSERT_EQ(log.lines.size(), 3);
    // The heading cuts the name to 20 characters and is filled up to the same 83, while the
    // statement below must carry the full name.
    EXPECT_EQ(log.lines[0], name.left(20) + blanks(63));
    EXPECT_EQ(log.statements, QStringList{"select * from " + name + "\r\n"});
}

// Many small tables: the cost of a table itself must stay small next to
// reading rows (the benchmark's small tables time it). What it costs is
// counted here: each table is one statement the server prepares, and what
// the run asks of the server besides (the table list, the keys, the
// engine's counters) is the same as for a database of one table.
TEST_F(CheckRun, TwoThousandSmallTables)
{
    constexpr int kTables = 2000;
    const QString table = QStringLiteral("(ID integer not null primary key, AKTID integer, D date, N numeric(9,2))");
    database.execute(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                    "execute statement 'create table T' || lpad(i, 4, '0') || ' %2'; "
                                    "i = i + 1; end end")
                         .arg(kTables)
                         .arg(table));
    // Only the last table has a row, and its half second after midnight is expected to give no
    // finding.
    database.execute("insert into T1999 values (1, 2, '2014-06-05 00:00:00.5', 1.5)");
    connection.libraryName = fbtest::ObservedClient::libraryName();

    fbtest::TestDatabase single;
    single.execute("create table T0000 " + table);
    single.disconnect();
    db::Connection toSingle(QStringLiteral("Form1.Database"));
    toSingle.libraryName = fbtest::ObservedClient::libraryName();
    toSingle.databaseName = single.path();
    toSingle.setConnected(true);
    int besidesTheTableOfOne = -1;
    {
        // The block ends this observer before the one for the large database is made, so each run
        // has its own count.
        const fbtest::ObservedClient client;
        ASSERT_TRUE(client.usable());
        fbtest::RecordingListener told;
        check::CheckJob(toSingle, platform::currentFormatSettings(), told).run();
        ASSERT_EQ(told.statements.size(), 1);
        // Less the one select for the table itself, which leaves what a run prepares whatever the
        // number of tables.
        besidesTheTableOfOne = client.prepares() - 1;
    }

    const fbtest::ObservedClient client;
    run();
    EXPECT_EQ(log.lines, (QStringList{"Klar.", "Hittade inga felaktiga datum"}));
    EXPECT_EQ(log.statements.size(), kTables);
    std::printf("%d tables checked with %d statements prepared, %d for one table\n", kTables, client.prepares(),
                besidesTheTableOfOne + 1);
    // Exact on purpose: a single extra statement per table would add 2000 here.
    EXPECT_EQ(client.prepares() - kTables, besidesTheTableOfOne);
}

}  // namespace
