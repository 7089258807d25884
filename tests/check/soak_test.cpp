/*
 * Repeats the same check 200 times in one process and over one connection, and looks for anything
 * that builds up: a changed log, statements or transactions left open, or growing memory. The
 * first run gives the log that the later ones must match, and the handles are counted after the
 * last run.
 */
#include "db/dataset.h"
#include "db/transaction.h"
#include "tests/check/check_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/process_memory.h"

#include <gtest/gtest.h>

namespace {

using checktest::CheckRun;

// Statements and transactions the attachment holds besides the one that asks.
std::pair<QString, QString> handlesLeftBehind(db::Connection &connection)
{
    // The engine's monitoring tables keep one snapshot per transaction, so each call starts a new
    // one to see the present state.
    db::DbTransaction transaction(connection, {"read", "read_committed", "rec_version", "nowait"});
    db::Dataset monitor;
    monitor.setDatabase(&connection);
    monitor.setTransaction(&transaction);
    // "is distinct from" also counts statements that belong to no transaction; with "<>" a null id
    // would drop them from the count.
    monitor.selectSql = QStringList{
        "select (select count(*) from mon$statements s where s.mon$attachment_id = current_connection "
        "and s.mon$transaction_id is distinct from current_transaction), "
        "(select count(*) from mon$transactions t where t.mon$attachment_id = current_connection "
        "and t.mon$transaction_id <> current_transaction) from rdb$database"};
    monitor.open();
    // Both counts are read out as text before the dataset and its transaction go out of scope.
    return {monitor.field(0).asString(), monitor.field(1).asString()};
}

TEST_F(CheckRun, TwoHundredRunsInOneProcess)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table ORDRAR (NR integer not null primary key, AKTID integer, LEVERERAD date, BETALD date)",
        "execute block as declare i integer = 0; begin while (i < 3000) do begin "
        "insert into ORDRAR values (:i, mod(:i, 7), cast('2014-01-01' as date) + :i / 24.0, "
        "case when mod(:i, 10) = 0 then null else cast('2014-01-01' as date) + :i end); i = i + 1; end end",
        "create table KUNDER (NR integer not null primary key, SKAPAD date)",
        "insert into KUNDER values (1, '2014-06-05 09:30:00')",
    });
    constexpr int kRuns = 200;
    run();
    const QStringList firstLog = log.lines;
    // 3000 hourly rows cover 125 days, and nine reported hours a day give about 1125 lines.
    ASSERT_GT(firstLog.size(), 1000);  // hours 1 to 9 of every day are reported
    long afterWarmUp = 0;
    long peak = 0;
    for (int i = 1; i < kRuns; ++i) {
        runJob();
        ASSERT_EQ(log.lines, firstLog) << "run " << i;
        // Memory taken during the first runs is not counted as growth: the level at run 20 is the
        // base, and only later runs can set the peak.
        if (i == 20)
            afterWarmUp = fbtest::residentKb();
        if (i > 20)
            peak = std::max(peak, fbtest::residentKb());
    }
    // Must come before the block below, which leaves a dataset open on purpose while it counts.
    EXPECT_EQ(handlesLeftBehind(connection), std::make_pair(QString("0"), QString("0")));
    {
        // The monitoring query does see a dataset left open.
        db::DbTransaction transaction(connection, {"read", "read_committed", "rec_version", "nowait"});
        db::Dataset open;
        open.setDatabase(&connection);
        open.setTransaction(&transaction);
        open.selectSql = QStringList{"select * from KUNDER"};
        open.open();
        // The open dataset accounts for one statement and its transaction for the other 1; the
        // query leaves its own out.
        EXPECT_EQ(handlesLeftBehind(connection), std::make_pair(QString("1"), QString("1")));
    }
    // Growth is judged only where the resident size says something; elsewhere the figures are just
    // printed.
    if (fbtest::kResidentMemoryIsMeaningful) {
        EXPECT_LT(peak - afterWarmUp, 1024) << "kB grown between run 20 and run " << kRuns;
    }
    std::printf("%d runs of %lld lines; resident %ld kB after run 20, peak %ld kB after\n", kRuns,
                static_cast<long long>(firstLog.size()), afterWarmUp, peak);
}

}  // namespace
