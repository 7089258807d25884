#include "check/date_time_format.h"
#include "check/date_time_text.h"
#include "check/finding_condition.h"
#include "platform/format_settings.h"
#include "tests/check/format_table.h"
#include "tests/check/timestamp_table.h"
#include "tests/check/date_time_values.h"
#include "tests/support/qt_printers.h"
#include "tests/support/stored_date.h"
#include "tests/support/swedish_formats.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using check::FindingCondition;
using ConditionKind = FindingCondition::Kind;

const char *kindName(ConditionKind kind)
{
    switch (kind) {
    case ConditionKind::Never: return "never";
    case ConditionKind::Always: return "always";
    case ConditionKind::Condition: return "condition";
    }
    return "?";
}

platform::FormatSettings localeFormats(const char *name)
{
    return platform::formatSettingsFromPatterns(platform::localePatterns(QLocale(QString::fromLatin1(name))));
}

platform::FormatSettings withFormats(platform::FormatSettings settings, const char *date, const char *time)
{
    settings.shortDateFormat = QString::fromUtf8(date);
    settings.longTimeFormat = QString::fromUtf8(time);
    return settings;
}

bool isFinding(const check::DateTimeText &text, const db::DateTimeValue &value)
{
    return check::isFindingLength(text.dateTimeLength(value));
}

using checktest::at;

// Values at every change in the number of digits of each part, every month,
// every hour and with a fraction of a second alone; weekdays follow the dates.
void forEachGridValue(const std::function<void(const db::DateTimeValue &)> &visit)
{
    for (const int year : {1, 9, 10, 99, 100, 999, 1000, 2024, 9999})
        for (int month = 1; month <= 12; ++month)
            for (const int day : {1, 3, 9, 10, 17, 28, 31})
                for (int hour = 0; hour < 24; ++hour)
                    for (const int minute : {0, 9, 10, 59})
                        for (const int second : {0, 10})
                            for (const int ms : {0, 7, 70, 700}) {
                                if (!QDate(year, month, day).isValid())
                                    continue;
                                visit(at(year, month, day, hour, minute, second, ms));
                            }
}

// The compiler rests on the length being one term per part of the value.
TEST(FindingConditionTest, FormatLengthIsTheSumOfItsPartTerms)
{
    const platform::FormatSettings settings = localeFormats("sv_SE");
    for (const char *format : {"yyyy-MM-dd", "d/M/yy", "dddd d MMMM yyyy 'kl' h:nn", "ddd e MMM", "h:mm:ss AMPM",
                               "hh:mm:ss.zzz am/pm", "H:m:s.z a/p", "c", "tt", "\"d\" yyyyy"}) {
        SCOPED_TRACE(format);
        const check::DateTimeFormat f(QString::fromLatin1(format), settings);
        int checked = 0;
        forEachGridValue([&](const db::DateTimeValue &value) {
            if (++checked % 7 != 0)  // a seventh of the grid is plenty here
                return;
            int sum = f.fixedLength();
            for (const check::DateTimePart part : check::kDateTimeParts)
                sum += f.partLength(part, check::partValue(value, part));
            ASSERT_EQ(sum, f.length(value)) << f.text(value).toStdString();
        });
    }
}

struct CompileCase {
    const char *name;
    platform::FormatSettings settings;
    ConditionKind kind;
    const char *sql;  // on column D; null: not pinned down
    bool exact;       // lets through the findings only
};

void PrintTo(const CompileCase &c, std::ostream *out)
{
    *out << c.name;
}

const char *const kTimeOfDaySql =
    "extract(hour from D) > 0 or extract(minute from D) > 0 or extract(second from D) >= 1";

class Compile : public testing::TestWithParam<CompileCase> {};

TEST_P(Compile, GivesTheExpectedCondition)
{
    const CompileCase &c = GetParam();
    const FindingCondition condition = FindingCondition::compile(c.settings);
    EXPECT_EQ(condition.kind(), c.kind) << kindName(condition.kind()) << ": " << condition.sql(u"D").toStdString();
    if (c.sql) {
        EXPECT_EQ(condition.sql(u"D"), QString::fromUtf8(c.sql));
    }
    EXPECT_LE(condition.sql(QString(FindingCondition::kLongestColumnName, u'X')).size(),
              FindingCondition::kMaxSqlLength);

    // Never holds a finding back; an exact condition lets nothing else through.
    const check::DateTimeText text(c.settings);
    int findings = 0;
    int admitted = 0;
    int values = 0;
    forEachGridValue([&](const db::DateTimeValue &value) {
        const bool finding = isFinding(text, value);
        const bool admits = condition.admits(value);
        ++values;
        findings += finding;
        admitted += admits;
        if (finding && !admits)
            FAIL() << "held back " << text.dateTimeText(value).toStdString();
        if (c.exact && admits && !finding)
            FAIL() << "let through " << text.dateTimeText(value).toStdString();
    });
    if (c.kind == ConditionKind::Never) {
        EXPECT_EQ(findings, 0);
    }
    if (c.kind == ConditionKind::Condition) {
        EXPECT_GT(findings, 0);
        EXPECT_LT(admitted, values);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Compile,
    testing::Values(
        // 10 or 19 characters whatever the value.
        CompileCase{"SwedishWithLeadingZero", fbtest::swedishFormats(true), ConditionKind::Never, "1 = 0", true},
        CompileCase{"French", localeFormats("fr_FR"), ConditionKind::Never, "1 = 0", true},
        // 18 characters for hours 0 to 9 with a time of day.
        CompileCase{"SwedishWithoutLeadingZero", fbtest::swedishFormats(false), ConditionKind::Condition,
                    "extract(hour from D) < 10 and (extract(hour from D) > 0 or extract(minute from D) > 0 or "
                    "extract(second from D) >= 1)",
                    true},
        // dd.MM.yy: 8 characters, 17 with a time.
        CompileCase{"German", localeFormats("de_DE"), ConditionKind::Condition, kTimeOfDaySql, true},
        // d MMM yyyy: 11 characters from the 10th, with or without a time (20 or 19).
        CompileCase{"CLocale", localeFormats("C"), ConditionKind::Condition, "extract(day from D) > 9", true},
        // M/d/yy h:mm:ss AMPM: never a finding without a time, 17 to 20 with
        // one. Telling the 19 apart takes more comparisons than it saves.
        CompileCase{"UsEnglish", localeFormats("en_US"), ConditionKind::Condition, kTimeOfDaySql, false},
        CompileCase{"UsEnglishFourDigitYear", withFormats(localeFormats("en_US"), "M/d/yyyy", "h:mm:ss AMPM"),
                    ConditionKind::Condition, kTimeOfDaySql, false},
        // Years of one to three digits: 7 to 9 characters, 16 to 18 with a
        // time; the year alone is a cheaper test than the year and the time.
        CompileCase{"YearOfTheEra", withFormats(localeFormats("C"), "e-MM-dd", "HH:mm:ss"), ConditionKind::Condition,
                    "extract(year from D) < 1000", false},
        // Milliseconds alone are no time of day: 10 or 23 characters.
        CompileCase{"Milliseconds", withFormats(fbtest::swedishFormats(), "yyyy-MM-dd", "hh:mm:ss.zzz"),
                    ConditionKind::Condition, kTimeOfDaySql, true},
        // Milliseconds that count without a time of day, in the date: 10 to
        // 12 characters, 19 to 21 with a time.
        CompileCase{"MillisecondsInTheDate", withFormats(fbtest::swedishFormats(), "yy-MM-dd z", "hh:mm:ss"),
                    ConditionKind::Condition, "extract(millisecond from D) >= 10", true},
        // Longer than 10 and never 19 characters.
        CompileCase{"AlwaysAFinding", withFormats(fbtest::swedishFormats(), "ddd d MMM yy", "hh:mm:ss"), ConditionKind::Always,
                    "1 = 1", true},
        // Nearly every value a finding: filtering costs more than it saves.
        CompileCase{"NamesEverywhere",
                    withFormats(localeFormats("en_US"), "dddd d MMMM yyyy", "h:mm:ss AMPM"), ConditionKind::Always, "1 = 1",
                    false}),
    [](const testing::TestParamInfo<CompileCase> &info) { return std::string(info.param.name); });
// clang-format on

// The statements the engine is given, byte for byte, for format sets that
// take the compiler through each of its steps: parts standing apart from
// the time of day, conditions on the digits of the clock, a part dropped
// because testing it costs more than it saves, a part dropped to bring the
// condition within the size bound, and conditions that cost more than
// reading every row. The soundness of such conditions is the business of
// the tests above; these rows keep the text the same when the compiler's
// code changes.
struct PinnedCase {
    const char *name;
    const char *locale;
    const char *date;
    const char *time;
    ConditionKind kind;
    const char *sql;  // on column D
};

void PrintTo(const PinnedCase &c, std::ostream *out)
{
    *out << c.name;
}

class PinnedSql : public testing::TestWithParam<PinnedCase> {};

TEST_P(PinnedSql, IsTheStatementTheEngineIsGiven)
{
    const PinnedCase &c = GetParam();
    const FindingCondition condition = FindingCondition::compile(withFormats(localeFormats(c.locale), c.date, c.time));
    EXPECT_EQ(condition.kind(), c.kind) << kindName(condition.kind());
    EXPECT_EQ(condition.sql(u"D"), QString::fromUtf8(c.sql));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PinnedSql,
    testing::Values(
        PinnedCase{"MonthAndDayApartFromTheTimeOfDay", "en_US", "d/M/yy", "hh:mm:ss am/pm", ConditionKind::Condition,
                   "((extract(month from D) < 10 and extract(day from D) < 10) or (extract(month from D) > 9 and "
                   "extract(day from D) > 9)) and (extract(hour from D) > 0 or extract(minute from D) > 0 or "
                   "extract(second from D) >= 1)"},
        PinnedCase{"MonthNameOrDayWithTheTimeOfDay", "sv_SE", "d MMM yy", "HH:mm:ss", ConditionKind::Condition,
                   "(extract(month from D) = 5 or extract(day from D) < 10) and (extract(hour from D) > 0 or "
                   "extract(minute from D) > 0 or extract(second from D) >= 1)"},
        PinnedCase{"MonthDigits", "sv_SE", "yyyy-M-dd", "hh:mm:ss", ConditionKind::Condition,
                   "extract(month from D) < 10 and (extract(hour from D) > 0 or extract(minute from D) > 0 or "
                   "extract(second from D) >= 1)"},
        PinnedCase{"HourMinuteAndSecondDigits", "sv_SE", "yyyy-MM-dd", "h:n:s", ConditionKind::Condition,
                   "(extract(hour from D) > 9 and (extract(minute from D) < 10 or extract(second from D) < 10)) or "
                   "(extract(hour from D) < 10 and (extract(hour from D) > 0 or extract(minute from D) > 0 or "
                   "extract(second from D) >= 1))"},
        PinnedCase{"MinuteAndSecondDigits", "sv_SE", "yyyy-MM-dd", "hh:n:s", ConditionKind::Condition,
                   "(extract(hour from D) = 0 and (extract(minute from D) between 1 and 9 or (extract(minute from D) = 0 "
                   "and extract(second from D) >= 1) or (extract(minute from D) > 9 and extract(second from D) < 10))) "
                   "or (extract(hour from D) > 0 and (extract(minute from D) < 10 or extract(second from D) < 10))"},
        PinnedCase{"SecondDigits", "sv_SE", "yyyy-MM-dd", "hh:mm:s", ConditionKind::Condition,
                   "(extract(hour from D) = 0 and ((extract(minute from D) = 0 and extract(second from D) >= 1 and "
                   "extract(second from D) < 10) or (extract(minute from D) > 0 and extract(second from D) < 10))) or "
                   "(extract(hour from D) > 0 and extract(second from D) < 10)"},
        // The hour dropped, and with it the test for a time of day: it costs
        // more comparisons than the rows it holds back save.
        PinnedCase{"HourDroppedForCost", "sv_SE", "yyyy-MM-d", "hh:mm:ss", ConditionKind::Condition,
                   "extract(day from D) < 10"},
        PinnedCase{"YearDroppedForCost", "sv_SE", "e/M/d", "H:mm:ss", ConditionKind::Condition, kTimeOfDaySql},
        // Milliseconds of one to three digits: the condition on them is far
        // over the size bound.
        PinnedCase{"MillisecondsDroppedForTheBound", "en_US", "M/d/yyyy", "h:m:s.z", ConditionKind::Condition,
                   kTimeOfDaySql},
        // Without the part dropped nothing is left to test.
        PinnedCase{"MonthNamesDroppedForTheBound", "sv_SE", "d MMMM yy", "HH:mm", ConditionKind::Always, "1 = 1"},
        PinnedCase{"DayDroppedForCost", "en_US", "d MMM yyyy", "h:mm a/p", ConditionKind::Always, "1 = 1"}),
    [](const testing::TestParamInfo<PinnedCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(FindingConditionTest, AdmitsValuesTheEngineCannotStore)
{
    // 10 or 19 characters for every value the engine stores, but not beyond.
    const FindingCondition never = FindingCondition::compile(fbtest::swedishFormats(true));
    ASSERT_EQ(never.kind(), ConditionKind::Never);
    const check::DateTimeText text(fbtest::swedishFormats(true));
    int findings = 0;
    for (const db::DateTimeValue &value :
         {db::decodeTimestamp(fbtest::storedDays(10000, 1, 1), 0),
          db::decodeTimestamp(fbtest::storedDays(0, 12, 31), 0), db::decodeTimestamp(fbtest::storedDays(-5, 1, 1), 0),
          db::decodeTimestamp(0, 100 * 36000000u)}) {
        findings += isFinding(text, value);
        EXPECT_TRUE(never.admits(value)) << text.dateTimeText(value).toStdString();
    }
    EXPECT_EQ(findings, 3);  // the year 0 has four digits too
    EXPECT_FALSE(never.admits(at(9999, 12, 31, 23, 59, 59, 999)));
    EXPECT_FALSE(never.admits(at(1, 1, 1)));
}

TEST(FindingConditionTest, UncompiledAdmitsEverything)
{
    const FindingCondition none;
    EXPECT_EQ(none.kind(), ConditionKind::Always);
    EXPECT_TRUE(none.admits(at(2014, 6, 5)));
}

using checktest::FormatPair;
using checktest::kFormats;

class FindingConditionOnTheEngine : public checktest::WithTimestampTable<testing::TestWithParam<const char *>> {};

TEST_P(FindingConditionOnTheEngine, SelectsEveryFindingAndWhatTheConditionHoldsFor)
{
    const platform::FormatSettings regional = localeFormats(GetParam());
    const QString column = QStringLiteral("D");
    for (const FormatPair &pair : kFormats) {
        const platform::FormatSettings settings = pair.date ? withFormats(regional, pair.date, pair.time) : regional;
        SCOPED_TRACE((settings.shortDateFormat + " | " + settings.longTimeFormat).toStdString());
        const FindingCondition condition = FindingCondition::compile(settings);
        const QString sql = condition.sql(column);
        EXPECT_LE(condition.sql(QString(FindingCondition::kLongestColumnName, u'X')).size(),
                  FindingCondition::kMaxSqlLength);

        const check::DateTimeText text(settings);
        // Never: no statement at all. Always: every row, unfiltered.
        const std::set<int> selected =
            condition.kind() == ConditionKind::Condition ? table->select(sql) : std::set<int>{};
        int findings = 0;
        int letThrough = 0;
        int values = 0;
        for (const checktest::TimestampTable::Row &row : table->rows()) {
            if (row.isNull) {
                EXPECT_EQ(selected.count(row.id), 0u) << "NULL row selected";
                continue;
            }
            ++values;
            const bool finding = isFinding(text, row.value);
            const bool holds = condition.admits(row.value);
            const bool returned = condition.kind() == ConditionKind::Always || selected.count(row.id) == 1;
            findings += finding;
            letThrough += returned;
            const auto what = [&] {
                return "row " + std::to_string(row.id) + ": " + text.dateTimeText(row.value).toStdString() + " [" +
                       sql.toStdString() + "]";
            };
            if (finding) {
                ASSERT_TRUE(returned) << "finding held back, " << what();
            }
            ASSERT_EQ(returned, holds) << "the engine and the condition disagree, " << what();
        }
        std::printf("%-5s %-18s %-18s %-9s let through %5d of %5d values, %5d findings\n", GetParam(),
                    settings.shortDateFormat.toUtf8().constData(), settings.longTimeFormat.toUtf8().constData(),
                    kindName(condition.kind()), letThrough, values, findings);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, FindingConditionOnTheEngine, testing::Values("C", "sv_SE", "en_US", "de_DE", "fr_FR"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
