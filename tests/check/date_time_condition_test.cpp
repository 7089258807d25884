/*
 * Checks that a DateTimeCondition prints the expected SQL and that the text, the condition's own
 * holdsFor and the engine agree on which values match. Tables of named cases compare the printed
 * text exactly, so a change of wording fails there even when the meaning is the same. Another test
 * factors the time of day out of a condition and compares the answers before and after, value by
 * value. The last one prints conditions built from a table of timestamps, lets the engine select
 * rows with them and compares the ids with holdsFor, which catches text that looks right but
 * selects other rows.
 */
#include "check/date_time_condition.h"
#include "tests/check/timestamp_table.h"
#include "tests/support/qt_printers.h"
#include "tests/support/stored_date.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using check::DateTimeCondition;
using check::DateTimePart;
using check::PartRange;

// The ranges include both ends and may come unsorted, overlapping or not at all: {3, 5} with {1,
// 2} on the month prints as "< 6", and an empty list is a condition that is false.
DateTimeCondition in(DateTimePart part, std::vector<PartRange> ranges)
{
    return DateTimeCondition::partIn(part, std::move(ranges));
}

// Both ends count, also for parts that carry a fraction: seconds 5 to 9 print as ">= 5 and < 10",
// so 9.5 seconds is still inside.
DateTimeCondition between(DateTimePart part, int first, int last)
{
    return DateTimeCondition::partBetween(part, first, last);
}

// True once the hour, minute or second is above zero; milliseconds do not count. It stands ahead
// of the case tables that copy it, because objects in one source file are initialised in the order
// of their definitions.
const DateTimeCondition kTimeOfDay = DateTimeCondition::hasTimeOfDay();

struct SqlCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores.
    const char *name;
    DateTimeCondition condition;
    const char *sql;  // on column D
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside SqlCase.
// Without it the parameter would be shown as raw bytes, pointers included, and listings could
// differ from run to run.
void PrintTo(const SqlCase &c, std::ostream *out)
{
    *out << c.name;
}

// Shared by both tables, Normalised and Forms; their prefixes keep equal case names in the two
// apart.
class ConditionSql : public testing::TestWithParam<SqlCase> {};

TEST_P(ConditionSql, PrintsTheCheapestForm)
{
    // The whole string must match, with its spacing, parentheses and order of terms. For example,
    // months 1 to 4 and 6 to 12 leave out 5 alone, so the expected text is the single test "<> 5"
    // and not two ranges joined by "or".
    EXPECT_EQ(GetParam().condition.sql(u"D"), QString::fromLatin1(GetParam().sql));
}

// Building folds constants, merges ranges and conditions on one part, and
// keeps ranges within what the engine stores; the text shows the result.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Normalised, ConditionSql,
    testing::Values(
        SqlCase{"RangesSortAndJoin", in(DateTimePart::Month, {{3, 5}, {1, 2}}), "extract(month from D) < 6"},
        SqlCase{"OverlapsJoin", in(DateTimePart::Day, {{5, 9}, {7, 12}, {14, 14}}),
                "extract(day from D) between 5 and 12 or extract(day from D) = 14"},
        SqlCase{"ClippedToStoredValuesIsTrue", in(DateTimePart::Month, {{0, 20}}), "1 = 1"},
        SqlCase{"OutsideStoredValuesIsFalse", between(DateTimePart::Hour, 30, 40), "1 = 0"},
        SqlCase{"EmptyIsFalse", in(DateTimePart::Year, {}), "1 = 0"},
        SqlCase{"AllOfOnePartMeets",
                DateTimeCondition::allOf({between(DateTimePart::Hour, 1, 9), between(DateTimePart::Hour, 5, 20)}),
                "extract(hour from D) between 5 and 9"},
        SqlCase{"AnyOfOnePartJoins",
                DateTimeCondition::anyOf({between(DateTimePart::Hour, 1, 9), between(DateTimePart::Hour, 10, 23)}),
                "extract(hour from D) > 0"},
        SqlCase{"AnyOfCoveringAPartIsTrue",
                DateTimeCondition::anyOf({between(DateTimePart::Hour, 0, 9), between(DateTimePart::Hour, 10, 23)}),
                "1 = 1"},
        SqlCase{"AllOfDisjointIsFalse",
                DateTimeCondition::allOf({between(DateTimePart::Minute, 1, 5), between(DateTimePart::Minute, 6, 9),
                                          kTimeOfDay}),
                "1 = 0"},
        SqlCase{"TrueDropsOutOfAllOf", DateTimeCondition::allOf({DateTimeCondition::constant(true), kTimeOfDay}),
                "extract(hour from D) > 0 or extract(minute from D) > 0 or extract(second from D) >= 1"},
        SqlCase{"TrueAbsorbsAnyOf", DateTimeCondition::anyOf({kTimeOfDay, DateTimeCondition::constant(true)}),
                "1 = 1"},
        SqlCase{"FalseAbsorbsAllOf", DateTimeCondition::allOf({kTimeOfDay, DateTimeCondition::constant(false)}),
                "1 = 0"},
        SqlCase{"EmptyAllOfIsTrue", DateTimeCondition::allOf({}), "1 = 1"},
        SqlCase{"EmptyAnyOfIsFalse", DateTimeCondition::anyOf({}), "1 = 0"},
        SqlCase{"RepeatedTermOnce", DateTimeCondition::anyOf({kTimeOfDay, kTimeOfDay}),
                "extract(hour from D) > 0 or extract(minute from D) > 0 or extract(second from D) >= 1"},
        SqlCase{"NestedAllOfFlattens",
                DateTimeCondition::allOf({DateTimeCondition::allOf({between(DateTimePart::Day, 1, 9), kTimeOfDay}),
                                          between(DateTimePart::Day, 5, 31)}),
                "extract(day from D) between 5 and 9 and (extract(hour from D) > 0 or extract(minute from D) > 0 or "
                "extract(second from D) >= 1)"}),
    [](const testing::TestParamInfo<SqlCase> &info) { return std::string(info.param.name); });
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Forms, ConditionSql,
    testing::Values(
        SqlCase{"OneValue", between(DateTimePart::Hour, 0, 0), "extract(hour from D) = 0"},
        SqlCase{"FromTheFirst", between(DateTimePart::Hour, 0, 9), "extract(hour from D) < 10"},
        SqlCase{"ToTheLast", between(DateTimePart::Year, 1000, 9999), "extract(year from D) > 999"},
        SqlCase{"Between", between(DateTimePart::Day, 10, 28), "extract(day from D) between 10 and 28"},
        SqlCase{"List", in(DateTimePart::Month, {{1, 1}, {3, 3}}), "extract(month from D) in (1, 3)"},
        SqlCase{"AroundARange", in(DateTimePart::Weekday, {{0, 0}, {6, 6}}),
                "extract(weekday from D) not between 1 and 5"},
        SqlCase{"RangesRatherThanAList", in(DateTimePart::Hour, {{0, 0}, {10, 12}, {22, 23}}),
                "extract(hour from D) = 0 or extract(hour from D) between 10 and 12 or extract(hour from D) > 21"},
        SqlCase{"AllButOne", in(DateTimePart::Month, {{1, 4}, {6, 12}}), "extract(month from D) <> 5"},
        SqlCase{"AllButARange", in(DateTimePart::Month, {{1, 3}, {10, 12}}), "extract(month from D) not between 4 and 9"},
        SqlCase{"AllButAFew", in(DateTimePart::Day, {{1, 9}, {11, 30}}), "extract(day from D) not in (10, 31)"},
        SqlCase{"WholeSecondsFromTheFirst", between(DateTimePart::Second, 0, 0), "extract(second from D) < 1"},
        SqlCase{"WholeSecondsToTheLast", between(DateTimePart::Second, 1, 59), "extract(second from D) >= 1"},
        SqlCase{"WholeSecondsBetween", between(DateTimePart::Second, 5, 9),
                "extract(second from D) >= 5 and extract(second from D) < 10"},
        SqlCase{"WholeSecondsOneValue", between(DateTimePart::Second, 9, 9),
                "extract(second from D) >= 9 and extract(second from D) < 10"},
        SqlCase{"WholeSecondsInPieces", in(DateTimePart::Second, {{0, 4}, {10, 14}}),
                "extract(second from D) < 5 or (extract(second from D) >= 10 and extract(second from D) < 15)"},
        SqlCase{"WholeMilliseconds", between(DateTimePart::Millisecond, 10, 99),
                "extract(millisecond from D) >= 10 and extract(millisecond from D) < 100"},
        SqlCase{"TimeOfDay", kTimeOfDay,
                "extract(hour from D) > 0 or extract(minute from D) > 0 or extract(second from D) >= 1"},
        SqlCase{"AndInsideOrInParentheses",
                DateTimeCondition::anyOf({between(DateTimePart::Hour, 1, 9),
                                          DateTimeCondition::allOf({between(DateTimePart::Hour, 0, 0), kTimeOfDay})}),
                "extract(hour from D) between 1 and 9 or (extract(hour from D) = 0 and (extract(hour from D) > 0 or "
                "extract(minute from D) > 0 or extract(second from D) >= 1))"},
        SqlCase{"PiecesInsideAndInParentheses",
                DateTimeCondition::allOf({in(DateTimePart::Day, {{1, 1}, {20, 25}}), between(DateTimePart::Month, 2, 2)}),
                "(extract(day from D) = 1 or extract(day from D) between 20 and 25) and extract(month from D) = 2"},
        SqlCase{"False", DateTimeCondition::constant(false), "1 = 0"},
        SqlCase{"True", DateTimeCondition::constant(true), "1 = 1"}),
    [](const testing::TestParamInfo<SqlCase> &info) { return std::string(info.param.name); });
// clang-format on

// Taking the midnight hour's "minute or second" together with the other
// hours as hours with a time of day says the same with no more comparisons,
// the hour's test first, and leaves conditions of other shapes as they are.
TEST(DateTimeConditionTest, TimeOfDayFactoredOutSaysTheSameWithTheHourFirst)
{
    // Two different parts cannot merge into one range, so this stays an "or". Both ranges start at
    // 1, since zero in both means the hour has just begun.
    const DateTimeCondition minuteOrSecond =
        DateTimeCondition::anyOf({between(DateTimePart::Minute, 1, 59), between(DateTimePart::Second, 1, 59)});
    // Hour 0 without its very first second. Joined with hours 1 to 9 it means "before ten, but not
    // midnight itself": 00:00:00 fails, while 00:00:01 and 05:00:00 pass.
    const DateTimeCondition midnightHour =
        DateTimeCondition::allOf({between(DateTimePart::Hour, 0, 0), minuteOrSecond});
    // In the rows that stay as they are, the expected text is simply the condition's usual form.
    // In "inside an and", hours 13 to 23 gain hour 0 and so print as "not between 1 and 12"; the
    // time of day test beside it then rules out midnight itself.
    const struct {
        const char *name;
        DateTimeCondition condition;
        const char *factored;
    } rows[] = {
        {"hours to ten", DateTimeCondition::anyOf({between(DateTimePart::Hour, 1, 9), midnightHour}),
         "extract(hour from D) < 10 and (extract(hour from D) > 0 or extract(minute from D) > 0 or "
         "extract(second from D) >= 1)"},
        {"the midnight hour alone", midnightHour,
         "extract(hour from D) = 0 and (extract(minute from D) > 0 or extract(second from D) >= 1)"},
        {"no other hours beside it stays", DateTimeCondition::anyOf({between(DateTimePart::Day, 10, 31), midnightHour}),
         "extract(day from D) > 9 or (extract(hour from D) = 0 and (extract(minute from D) > 0 or "
         "extract(second from D) >= 1))"},
        {"inside an and",
         DateTimeCondition::allOf({between(DateTimePart::Month, 1, 6),
                                   DateTimeCondition::anyOf({between(DateTimePart::Hour, 13, 23), midnightHour})}),
         "extract(month from D) < 7 and extract(hour from D) not between 1 and 12 and (extract(hour from D) > 0 or "
         "extract(minute from D) > 0 or extract(second from D) >= 1)"},
        {"another shape stays", DateTimeCondition::anyOf({between(DateTimePart::Hour, 1, 9), minuteOrSecond}),
         "extract(hour from D) between 1 and 9 or extract(minute from D) > 0 or extract(second from D) >= 1"},
    };
    for (const auto &row : rows) {
        // The result is a separate condition, so the row's own one remains as the reference for
        // both comparisons below.
        const DateTimeCondition factored = row.condition.withTimeOfDayFactored();
        EXPECT_EQ(factored.sql(u"D"), QString::fromLatin1(row.factored)) << row.name;
        // In the first row, hours 1 to 9, hour 0, minute and second make four tests before; "<
        // 10", "> 0", minute and second make four after. Equal counts are therefore allowed, and
        // only a longer result fails.
        EXPECT_LE(DateTimeCondition::comparisons(factored.sql(u"D")),
                  DateTimeCondition::comparisons(row.condition.sql(u"D")))
            << row.name;
        // The same answer for every time of day, to the second and below it.
        db::DateTimeValue value = db::decodeDate(fbtest::storedDays(2014, 3, 10));
        // The field itself is the loop counter and ends at 24, which does no harm because the
        // value is decoded afresh for each row. Minutes and seconds need only zero, the smallest
        // value above it and the largest, as the conditions turn on zero or not. March lies within
        // months 1 to 6, so in the "inside an and" row the time decides the answer.
        for (value.hour = 0; value.hour < 24; ++value.hour)
            for (const int minute : {0, 1, 59})
                for (const int second : {0, 1, 59})
                    for (const int millisecond : {0, 500}) {
                        value.minute = minute;
                        value.second = second;
                        value.millisecond = millisecond;
                        // Stops the whole test at the first difference, where the text checks
                        // above let the other rows go on.
                        ASSERT_EQ(factored.holdsFor(value), row.condition.holdsFor(value))
                            << row.name << " at " << value.hour << ":" << minute << ":" << second << "." << millisecond;
                    }
    }
}

TEST(DateTimeConditionTest, HoldsForTheValueAsTheEngineStoresIt)
{
    db::DateTimeValue value = db::decodeDate(fbtest::storedDays(2014, 6, 8));  // a Sunday
    value.millisecond = 500;
    // A fraction of a second alone is no time of day.
    EXPECT_FALSE(kTimeOfDay.holdsFor(value));
    // Weekdays count from Sunday as 0.
    EXPECT_TRUE(between(DateTimePart::Weekday, 0, 0).holdsFor(value));
    // Second 0 covers everything below 1, so half a second past still belongs to it.
    EXPECT_TRUE(between(DateTimePart::Second, 0, 0).holdsFor(value));
    EXPECT_TRUE(between(DateTimePart::Millisecond, 100, 999).holdsFor(value));
    EXPECT_FALSE(between(DateTimePart::Millisecond, 0, 499).holdsFor(value));
    // One whole second is enough to turn the time of day condition from false to true.
    value.second = 1;
    EXPECT_TRUE(kTimeOfDay.holdsFor(value));
    // Day 8 is met by the second of the two day ranges, and the month must hold as well.
    const DateTimeCondition both =
        DateTimeCondition::allOf({between(DateTimePart::Month, 6, 6), in(DateTimePart::Day, {{1, 1}, {8, 9}})});
    EXPECT_TRUE(both.holdsFor(value));
    // Day 7 falls in the gap between the ranges 1 and 8 to 9, so the "and" fails although the
    // month still fits.
    value.day = 7;
    EXPECT_FALSE(both.holdsFor(value));
    // The second is still 1, so the time of day carries the "or" while the other term is false.
    EXPECT_TRUE(DateTimeCondition::anyOf({both, kTimeOfDay}).holdsFor(value));
}

// The printed SQL and the tree must mean the same: every form the printer
// has, run by the engine on the table of timestamps, row by row.
class ConditionOnTheEngine : public checktest::WithTimestampTable<testing::Test> {};

// Conditions are built from values the table really holds, printed, run by the engine and compared
// with holdsFor for each row, in both directions: a row missing from the selection fails just as
// an extra one does.
TEST_F(ConditionOnTheEngine, SelectsTheRowsTheConditionHoldsFor)
{
    // These combine several parts, so they also try how "and" and "or" nest, which the conditions
    // on one part added below do not.
    std::vector<DateTimeCondition> conditions = {
        kTimeOfDay, DateTimeCondition::allOf({kTimeOfDay, between(DateTimePart::Hour, 0, 0)}),
        DateTimeCondition::anyOf({between(DateTimePart::Month, 2, 2), between(DateTimePart::Day, 31, 31)})};
    // Each part: one value, from the first, to the last, between, around
    // and lists, on values the table holds, and the values of each number of digits.
    for (const DateTimePart part : check::kDateTimeParts) {
        // A set gives the distinct values in ascending order, which the picks of first, second,
        // middle and last rely on. Null rows have no value to offer.
        std::set<int> present;
        for (const checktest::TimestampTable::Row &row : table->rows())
            if (!row.isNull)
                present.insert(check::partValue(row.value, part));
        const std::vector<int> v(present.begin(), present.end());
        // Must come before the picks, which read v[1] and v[size - 2]. With three values the
        // second and the next to last would be the same, and with two they would be in reverse
        // order; from four on, the second lies below the next to last.
        ASSERT_GE(v.size(), 4u);
        const int first = v.front(), second = v[1], mid = v[v.size() / 2], last = v.back(),
                  nextToLast = v[v.size() - 2];
        // Every range begins and ends on a value some row has, so each shape is met by at least
        // one row.
        std::vector<std::vector<PartRange>> shapes = {
            {{first, first}},
            {{last, last}},
            {{mid, mid}},
            {{first, mid}},
            {{mid, last}},
            {{second, nextToLast}},
            {{first, first}, {mid, last}},
            {{second, second}, {nextToLast, nextToLast}},
        };
        // The two bounds differ only when some present value lies within the range. Hours, for
        // instance, have none from 100 to 999, and a condition on those would be met by no row.
        for (const PartRange digits : {PartRange{0, 9}, PartRange{10, 99}, PartRange{100, 999}, PartRange{1000, 9999}})
            if (present.lower_bound(digits.first) != present.upper_bound(digits.last))
                shapes.push_back({digits});
        // Taken by reference without const so that the ranges can be moved out; shapes is not used
        // afterwards.
        for (std::vector<PartRange> &ranges : shapes)
            conditions.push_back(in(part, std::move(ranges)));
    }

    for (const DateTimeCondition &condition : conditions) {
        // A range may cover all of a part, as 0 to 9 does for weekdays, and then folds to a
        // constant. "1 = 1" never looks at the column and would select null rows too, which the
        // comparison below expects to be left out.
        if (condition.isConstant())
            continue;
        const QString sql = condition.sql(u"D");
        // Adds the SQL to any failure message in this pass of the loop, since the row's values
        // alone would not tell which condition failed.
        SCOPED_TRACE(sql.toStdString());
        const std::set<int> selected = table->select(sql);
        int holding = 0;
        for (const checktest::TimestampTable::Row &row : table->rows()) {
            // In SQL a comparison with null is not true, so a null row must not be selected. The
            // null test comes first to keep holdsFor away from a row without a value.
            const bool holds = !row.isNull && condition.holdsFor(row.value);
            holding += holds;
            ASSERT_EQ(selected.count(row.id) == 1, holds)
                << "row " << row.id << ": " << row.value.year << '-' << row.value.month << '-' << row.value.day << ' '
                << row.value.hour << ':' << row.value.minute << ':' << row.value.second << '.' << row.value.millisecond;
        }
        // A condition no row meets would show nothing about the printing.
        EXPECT_GT(holding, 0);
    }
}

}  // namespace
