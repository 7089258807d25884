#include "db/date_time_value.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

struct DateCase {
    std::int32_t stored;
    // The weekday runs from 0 for Sunday to 6 for Saturday.
    int year, month, day, dayOfWeek;
};

TEST(DecodeDate, KnownDays)
{
    const DateCase cases[] = {
        {0, 1858, 11, 17, 3},                                // the stored day 0, a Wednesday
        {-1, 1858, 11, 16, 2},      {40587, 1970, 1, 1, 4},  // a Thursday
        {56813, 2014, 6, 5, 4},     {-678575, 1, 1, 1, 1},   // the smallest date the engine stores, a Monday
        {2973483, 9999, 12, 31, 5},                          // the largest, a Friday
        {2973484, 10000, 1, 1, 6},                           // past it: only a raw stored count can hold these
        {3830135, 12345, 6, 7, 4},  {-678576, 0, 12, 31, 0},
    };
    for (const DateCase &c : cases) {
        const db::DateTimeValue v = db::decodeDate(c.stored);
        EXPECT_EQ(v.year, c.year) << c.stored;
        EXPECT_EQ(v.month, c.month) << c.stored;
        EXPECT_EQ(v.day, c.day) << c.stored;
        EXPECT_EQ(v.dayOfWeek, c.dayOfWeek) << c.stored;
    }
}

TEST(DecodeDate, AgreesWithQDateOverCenturies)
{
    // From the year 1 on: QDate has no year 0.
    const QDate epoch(1858, 11, 17);
    // 997 leaves 3 when divided by 7, so successive samples pass through all seven weekdays.
    for (std::int32_t stored = -678575; stored <= 3000000; stored += 997) {
        const QDate expected = epoch.addDays(stored);
        const db::DateTimeValue v = db::decodeDate(stored);
        ASSERT_EQ(QDate(v.year, v.month, v.day), expected) << stored;
        // QDate numbers Sunday 7; the remainder turns that into 0.
        ASSERT_EQ(v.dayOfWeek, expected.dayOfWeek() % 7) << stored;
    }
}

TEST(DecodeDate, ExtremeCountsDoNotOverflow)
{
    const db::DateTimeValue high = db::decodeDate(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(high.year, 5881469);
    const db::DateTimeValue low = db::decodeDate(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(low.year, -5877752);
}

TEST(DecodeTime, PartsAndFractions)
{
    db::DateTimeValue v;
    // Time counts ten-thousandths of a second: 1239 is 123.9 ms, cut to 123 rather than rounded.
    db::decodeTime(((13 * 60 + 45) * 60 + 7) * 10000 + 1239, v);
    EXPECT_EQ(v.hour, 13);
    EXPECT_EQ(v.minute, 45);
    EXPECT_EQ(v.second, 7);
    EXPECT_EQ(v.millisecond, 123);
    EXPECT_TRUE(v.hasTimeOfDay());

    // The reused value must lose its old 13:45:07; milliseconds alone do not count as a time of
    // day.
    db::decodeTime(5000, v);  // half a second past midnight
    EXPECT_FALSE(v.hasTimeOfDay());
    EXPECT_EQ(v.millisecond, 500);
}

}  // namespace
