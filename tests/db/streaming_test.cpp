/*
 * Reads a million rows through one query and checks that the process does not grow with the number
 * of rows read. Resident memory after the first fifth serves as the baseline, and the highest
 * later sample is held against it. Speed is recorded and printed but not judged.
 */
#include "tests/db/db_fixture.h"
#include "tests/support/process_memory.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

TEST(Streaming, MemoryStaysFlatOverAMillionRows)
{
    constexpr int kRows = 1000000;
    fbtest::TestDatabase database;
    database.execute({
        "create table BIG (ID integer not null primary key, AKTID integer, D1 date, D2 date, "
        "BELOPP numeric(15,2), TEXT varchar(40))",
        QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                       "insert into BIG values (:i, :i / 10, cast('2000-01-01' as date) + :i / 100, null, :i * 1.25, "
                       "'rad ' || :i); i = i + 1; end end")
            .arg(kRows),
    });
    dbtest::ConnectionSet set(database);
    set.connect();
    QElapsedTimer timer;
    timer.start();
    set.open("select * from BIG");
    long rows = 0;
    long afterWarmUp = 0;
    long peak = 0;
    while (!set.query.atEnd()) {
        ++rows;
        // Taken at row 200,000, when first-time allocations are already made and would no longer
        // count as growth.
        if (rows == kRows / 5)
            afterWarmUp = fbtest::residentKb();
        if (rows % 50000 == 0)
            peak = std::max(peak, fbtest::residentKb());
        set.query.next();
    }
    const double seconds = timer.elapsed() / 1000.0;
    EXPECT_EQ(rows, kRows);
    // Zero would mean that the baseline was not measured, and the difference below would say
    // nothing.
    ASSERT_GT(afterWarmUp, 0);
    // The row buffer is reused; what grows is at most the engine's page cache settling.
    if (fbtest::kResidentMemoryIsMeaningful) {
        // 4096 kB over the remaining 800,000 rows is about 5 bytes a row, so keeping the rows
        // would break the limit.
        EXPECT_LT(peak - afterWarmUp, 4096) << "kB grown after the first fifth of the rows";
    }
    RecordProperty("rows_per_second", int(rows / seconds));
    RecordProperty("rss_growth_kb", int(peak - afterWarmUp));
    std::printf("fetched %ld rows in %.2f s (%.0f rows/s); resident %ld kB after %d rows, peak %ld kB\n", rows, seconds,
                rows / seconds, afterWarmUp, kRows / 5, peak);
}

}  // namespace
