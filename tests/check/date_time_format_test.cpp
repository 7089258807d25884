#include "check/date_time_format.h"
#include "check/date_time_text.h"
#include "tests/check/check_fixture.h"
#include "tests/check/date_time_values.h"
#include "tests/support/growth.h"
#include "tests/support/qt_printers.h"
#include "tests/support/stored_date.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using checktest::at;

struct FormatCase {
    const char *name;
    const char *format;
    db::DateTimeValue value;
    const char *expected;
};

// Named in test listings by the case's name.
void PrintTo(const FormatCase &c, std::ostream *out)
{
    *out << c.name;
}

const db::DateTimeValue kMorning = at(2014, 6, 5, 9, 5, 7, 42);  // a Thursday
const db::DateTimeValue kAfternoon = at(2014, 6, 5, 13, 45, 0);
const db::DateTimeValue kMidnight = at(2014, 6, 5, 0, 30, 0);

class FormatTokens : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTokens, WritesTheValueAndKnowsItsLength)
{
    const FormatCase &c = GetParam();
    platform::FormatSettings settings = checktest::swedishFormats();
    settings.dateSeparator = u'.';
    settings.timeSeparator = u'.';
    const check::DateTimeFormat format(QString::fromUtf8(c.format), settings);
    const QString text = format.text(c.value);
    EXPECT_EQ(text, QString::fromUtf8(c.expected));
    EXPECT_EQ(format.length(c.value), text.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTokens,
    testing::Values(
        FormatCase{"y_TwoDigits", "y", kMorning, "14"},
        FormatCase{"yy_TwoDigits", "yy", at(2005, 1, 1), "05"},
        FormatCase{"yyy_FourDigits", "yyy", at(812, 1, 1), "0812"},
        FormatCase{"yyyy_Year812", "yyyy", at(812, 1, 1), "0812"},
        FormatCase{"yyyyy_Year12345", "yyyyy", at(12345, 1, 1), "12345"},
        FormatCase{"Y_UpperCase", "YYYY", kMorning, "2014"},
        FormatCase{"M_OneDigit", "M", kMorning, "6"},
        FormatCase{"MM_TwoDigits", "MM", kMorning, "06"},
        FormatCase{"MMM_ShortName", "MMM", kMorning, "juni"},
        FormatCase{"MMMM_LongName", "MMMM", at(2014, 9, 1), "september"},
        FormatCase{"MMMMM_LongName", "mmmmm", at(2014, 3, 1), "mars"},
        FormatCase{"d_OneDigit", "d", kMorning, "5"},
        FormatCase{"dd_TwoDigits", "dd", kMorning, "05"},
        FormatCase{"ddd_ShortDayName", "ddd", kMorning, "tors"},
        FormatCase{"dddd_LongDayName", "dddd", at(2014, 6, 8), "söndag"},
        FormatCase{"h_24Hour", "h", kAfternoon, "13"},
        FormatCase{"h_OneDigit", "h", kMorning, "9"},
        FormatCase{"hh_TwoDigits", "hh", kMorning, "09"},
        FormatCase{"m_AfterHourIsMinute", "h:m", kMorning, "9.5"},
        FormatCase{"mm_AfterHourIsMinute", "HH:MM", kMorning, "09.05"},
        FormatCase{"m_AfterHourAcrossQuotedText", "h'h'mm", kMorning, "9h05"},
        FormatCase{"m_ElsewhereIsMonth", "m/d", kMorning, "6.5"},
        FormatCase{"m_AfterDayIsMonth", "d-mm", kMorning, "5-06"},
        FormatCase{"n_Minute", "h:nn", kMorning, "9.05"},
        FormatCase{"s_OneDigit", "s", kMorning, "7"},
        FormatCase{"ss_TwoDigits", "ss", kMorning, "07"},
        FormatCase{"AMPM_After", "h:mm:ss AMPM", kAfternoon, "1.45.00 em"},
        FormatCase{"AMPM_Before", "AMPM h:mm", kMidnight, "fm 12.30"},
        FormatCase{"AMPM_NoonIsPm", "hh ampm", at(2014, 6, 5, 12), "12 em"},
        FormatCase{"AmPmMarkKeepsCase", "h am/pm", kAfternoon, "1 pm"},
        FormatCase{"AmPmMarkUpper", "h AM/PM", kMorning, "9 AM"},
        FormatCase{"APMark", "h a/p", kAfternoon, "1 p"},
        FormatCase{"Separators", "yyyy/mm/dd hh:nn", kMorning, "2014.06.05 09.05"},
        FormatCase{"QuotedApostrophes", "'yyyy' yyyy", kMorning, "yyyy 2014"},
        FormatCase{"QuotedDoubleQuotes", "\"d/\"d", kMorning, "d/5"},
        FormatCase{"UnterminatedQuote", "d 'rest", kMorning, "5 rest"},
        FormatCase{"OtherCharacters", "d#M x", kMorning, "5#6 x"},
        FormatCase{"z_Milliseconds", "s.z", kMorning, "7.42"},
        FormatCase{"zzz_ThreeDigits", "zzz", kMorning, "042"},
        FormatCase{"c_DateAndTime", "c", kMorning, "2014-06-05 09.05.07"},
        FormatCase{"t_ShortTime", "t", kMorning, "09.05"},
        FormatCase{"tt_LongTime", "tt", kMorning, "09.05.07"},
        FormatCase{"e_YearOfEra", "e", kMorning, "2014"},
        FormatCase{"g_EraNameIsEmpty", "g yyyy", kMorning, " 2014"}),
    [](const testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });
// clang-format on

// What each token of a format writes, as the reader tells it: the part of
// the value and the way it is written, the same for the format engine and
// for the diagnosis that explains a format token by token.
using Kind = check::FormatToken::Kind;
using Part = check::DateTimePart;
constexpr std::nullopt_t kNoPart = std::nullopt;

struct ReadCase {
    const char *name;
    const char *format;
    std::size_t token;  // among the format's tokens
    Kind kind;
    std::optional<Part> part;  // the part it writes
    int digits;                // for numbers
    const char *source;
};

void PrintTo(const ReadCase &c, std::ostream *out)
{
    *out << c.name;
}

class FormatTokenRead : public testing::TestWithParam<ReadCase> {};

TEST_P(FormatTokenRead, WritesOnePartInOneWay)
{
    const ReadCase &c = GetParam();
    platform::FormatSettings settings = checktest::swedishFormats();
    settings.dateSeparator = u'.';
    const std::vector<check::FormatToken> tokens = check::formatTokens(QString::fromUtf8(c.format), settings);
    ASSERT_LT(c.token, tokens.size());
    const check::FormatToken &token = tokens[c.token];
    EXPECT_EQ(token.kind, c.kind);
    EXPECT_EQ(token.source, QString::fromUtf8(c.source));
    EXPECT_EQ(token.writesPart(),
              c.kind != Kind::Text && c.kind != Kind::Era && c.kind != Kind::DateTime && c.kind != Kind::Time);
    if (token.writesPart()) {
        EXPECT_EQ(token.part, c.part);
    }
    if (c.kind == Kind::Number || c.kind == Kind::TwelveHour) {
        EXPECT_EQ(token.digits, c.digits);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTokenRead,
    testing::Values(
        ReadCase{"y_LastTwoDigits", "y", 0, Kind::LastTwoDigits, Part::Year, 2, "y"},
        ReadCase{"yyy_FourDigits", "yyy", 0, Kind::Number, Part::Year, 4, "yyy"},
        ReadCase{"e_YearOfTheEra", "e", 0, Kind::Number, Part::Year, 1, "e"},
        ReadCase{"ee_YearOfTheEra", "ee", 0, Kind::Number, Part::Year, 2, "ee"},
        ReadCase{"g_Era", "g yyyy", 0, Kind::Era, kNoPart, 0, "g"},
        ReadCase{"MM_Month", "MM", 0, Kind::Number, Part::Month, 2, "MM"},
        ReadCase{"MMM_ShortMonthName", "MMM", 0, Kind::ShortName, Part::Month, 0, "MMM"},
        ReadCase{"MMMMM_LongMonthName", "mmmmm", 0, Kind::LongName, Part::Month, 0, "mmmmm"},
        ReadCase{"d_Day", "d", 0, Kind::Number, Part::Day, 1, "d"},
        ReadCase{"ddd_ShortDayName", "ddd", 0, Kind::ShortName, Part::Weekday, 0, "ddd"},
        ReadCase{"ddddd_LongDayName", "ddddd", 0, Kind::LongName, Part::Weekday, 0, "ddddd"},
        ReadCase{"hhh_Hour", "hhh", 0, Kind::Number, Part::Hour, 2, "hhh"},
        ReadCase{"h_TwelveHourBesideAMark", "h a/p", 0, Kind::TwelveHour, Part::Hour, 1, "h"},
        ReadCase{"h_TwelveHourAfterAMark", "AMPM hh", 2, Kind::TwelveHour, Part::Hour, 2, "hh"},
        ReadCase{"AMPM_ByTheHour", "h:mm AMPM", 4, Kind::AmPm, Part::Hour, 0, "AMPM"},
        ReadCase{"AmPmMark", "h am/pm", 2, Kind::AmPm, Part::Hour, 0, "am/pm"},
        ReadCase{"m_AfterHourIsMinute", "h:m", 2, Kind::Number, Part::Minute, 1, "m"},
        ReadCase{"mm_AfterHourAcrossTextIsMinute", "hh'h'mm", 2, Kind::Number, Part::Minute, 2, "mm"},
        ReadCase{"mmm_AfterHourIsMonth", "h mmm", 2, Kind::ShortName, Part::Month, 0, "mmm"},
        ReadCase{"nnn_Minute", "nnn", 0, Kind::Number, Part::Minute, 2, "nnn"},
        ReadCase{"s_Second", "s", 0, Kind::Number, Part::Second, 1, "s"},
        ReadCase{"zz_Millisecond", "zz", 0, Kind::Number, Part::Millisecond, 1, "zz"},
        ReadCase{"zzz_Millisecond", "zzz", 0, Kind::Number, Part::Millisecond, 3, "zzz"},
        ReadCase{"c_DateTime", "c", 0, Kind::DateTime, kNoPart, 0, "c"},
        ReadCase{"cc_OneTokenALetter", "cc", 1, Kind::DateTime, kNoPart, 0, "c"},
        ReadCase{"tt_Time", "ttt", 0, Kind::Time, kNoPart, 0, "tt"},
        ReadCase{"TextBetweenTokens", "d/'kl' #x M", 1, Kind::Text, kNoPart, 0, "/'kl' #x "}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });
// clang-format on

// Separators as the settings give them, quoted text without its quotes
// (letters and separators in it are text), an unended quote to the end:
// neighbouring fixed text is one token.
TEST(FormatTokenRead, FixedTextWritesWhatItSays)
{
    platform::FormatSettings settings = checktest::swedishFormats();
    settings.dateSeparator = u'.';
    settings.timeSeparator = u'-';
    const QString text = QStringLiteral("/'kl' #x:\"M/\"'unended d");
    const std::vector<check::FormatToken> tokens = check::formatTokens(QStringLiteral("d") + text, settings);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1].kind, Kind::Text);
    EXPECT_EQ(tokens[1].source, text);
    EXPECT_EQ(tokens[1].text, QStringLiteral(".kl #x-M/unended d"));
}

TEST(DateTimeText, DateAloneWhenHourMinuteAndSecondAreZero)
{
    const check::DateTimeText text(checktest::swedishFormats());
    struct Case {
        db::DateTimeValue value;
        const char *expected;
    } cases[] = {
        {at(2014, 6, 5), "2014-06-05"},
        {at(2014, 6, 5, 0, 0, 0, 500), "2014-06-05"},  // milliseconds never count
        {at(2014, 6, 5, 0, 0, 1), "2014-06-05 00:00:01"},
        {at(2014, 6, 5, 13, 45, 7), "2014-06-05 13:45:07"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(text.dateTimeText(c.value), c.expected);
        EXPECT_EQ(text.dateTimeLength(c.value), text.dateTimeText(c.value).size());
    }
}

// The engine cannot store a year past 9999, but a stored day count can hold one.
TEST(DateTimeText, FiveDigitYearsFromARawStoredDayCount)
{
    const check::DateTimeText text(checktest::swedishFormats());
    const std::int32_t stored = fbtest::storedDays(12345, 6, 7);
    EXPECT_EQ(stored, 3830135);
    const db::DateTimeValue date = db::decodeTimestamp(stored, 0);
    EXPECT_EQ(text.dateTimeText(date), "12345-06-07");
    EXPECT_EQ(text.dateTimeLength(date), 11);
    const db::DateTimeValue withTime = db::decodeTimestamp(stored, (13 * 3600 + 45 * 60 + 7) * 10000);
    EXPECT_EQ(text.dateTimeText(withTime), "12345-06-07 13:45:07");
    EXPECT_EQ(text.dateTimeLength(withTime), 20);
}

TEST(FindingRule, LengthsOverTenAndNotNineteen)
{
    const std::pair<int, bool> cases[] = {{0, false},  {10, false}, {11, true}, {18, true},
                                          {19, false}, {20, true},  {1, false}, {100, true}};
    for (const auto &[length, reported] : cases)
        EXPECT_EQ(check::isFindingLength(length), reported) << length;
}

// The fast length must agree with the text it stands for, for every value
// and every usual regional format.
TEST(DateTimeText, LengthAgreesWithTextAcrossFormatsAndValues)
{
    const char *dateFormats[] = {"yyyy-MM-dd", "M/d/yy", "dd.MM.yyyy", "d MMMM yyyy", "dddd d MMM yy", "yy/M/d"};
    const char *timeFormats[] = {"hh:mm:ss", "h:mm:ss", "h:mm:ss AMPM", "AMPM h:mm:ss", "HH.mm.ss"};
    for (const char *dateFormat : dateFormats) {
        for (const char *timeFormat : timeFormats) {
            platform::FormatSettings settings = checktest::swedishFormats();
            settings.shortDateFormat = QString::fromUtf8(dateFormat);
            settings.longTimeFormat = QString::fromUtf8(timeFormat);
            const check::DateTimeText text(settings);
            for (std::int32_t day = -678575; day < 4000000; day += 7919) {
                for (std::uint32_t time : {0u, 5000u, 10000u, 333333333u, 863999999u}) {
                    const db::DateTimeValue v = db::decodeTimestamp(day, time);
                    ASSERT_EQ(text.dateTimeLength(v), text.dateTimeText(v).size())
                        << dateFormat << " " << timeFormat << " " << day << " " << time;
                }
            }
        }
    }
}

// The scan measures stored values through one date length for four-digit
// years, remembered date lengths and time tables; every stored value must
// measure as its text does, also across the edges of four-digit years, where the
// formats mix date and time tokens (measured the long way), where days share
// a place among the remembered ones (day counts 64 apart), and for stored
// times no engine writes (a day or more).
TEST(DateTimeText, StoredLengthIsTheLengthOfTheText)
{
    struct Formats {
        const char *date;
        const char *time;
    } cases[] = {
        {"yyyy-MM-dd", "h:mm:ss"},
        {"yyyy-MM-dd", "hh:mm:ss"},
        {"d/M/yy", "h:mm:ss AMPM"},
        {"dddd d MMMM yyyy", "AMPM h:mm:ss"},
        {"d MMM yyyy", "h:n:s.z"},
        {"yyyy-MM-dd", "hh:mm:ss.zzz am/pm"},
        {"yy/M/d h", "h:mm:ss"},
        {"yyyy-MM-dd", "h:mm dddd"},
        {"c", "tt"},
        {"'kl' yyyy", "'kl' h"},
        {"e-MM-dd", "h:mm"},
        {"dd.MM.yyyy", "HH:mm"},
    };
    for (const Formats &formats : cases) {
        platform::FormatSettings settings = checktest::swedishFormats();
        settings.shortDateFormat = QString::fromUtf8(formats.date);
        settings.longTimeFormat = QString::fromUtf8(formats.time);
        check::DateTimeText text(settings);
        const std::uint32_t times[] = {0u,
                                       9999u,
                                       10000u,
                                       (9 * 3600 + 30 * 60) * 10000u + 420u,
                                       11 * 36000000u + 5u,
                                       12 * 36000000u,
                                       23 * 36000000u + 59 * 600000u + 590000u + 9999u,
                                       864000000u,
                                       999999999u};
        // Day counts cover years 1 to 12345, runs of one day, and days 64 apart.
        std::vector<std::int32_t> days;
        for (std::int32_t day = -678575; day < 3830135; day += 104729)
            days.insert(days.end(), {day, day, day + 64, day, day + 1, day - 64, day + 1});
        // Around the first and last day of four-digit years: 999-12-31, 1000-01-01, 9999-12-31, 10000-01-01.
        days.insert(days.end(), {-313699, -313698, 2973483, 2973484, -313699, 2973484});
        for (const std::int32_t day : days) {
            for (const std::uint32_t time : times) {
                const db::DateTimeValue value = db::decodeTimestamp(day, time);
                ASSERT_EQ(text.storedLength(day, time), text.dateTimeText(value).size())
                    << formats.date << " | " << formats.time << " day " << day << " time " << time;
            }
        }
    }
}

// "c" and "t" stand for the short date and the time formats, which may name
// "c" and "t" again. Regional formats that do so over and over must still
// compile in bounded time and memory, and still measure as they write.
TEST(DateTimeFormat, FormatsNamingThemselvesOverAndOverStayBounded)
{
    platform::FormatSettings settings = checktest::swedishFormats();
    settings.shortDateFormat = QString(100, u'c') + QStringLiteral("yyyy");
    settings.longTimeFormat = QStringLiteral("h");
    const check::DateTimeFormat repeated(QString(100, u'c'), settings);
    const QString text = repeated.text(kMorning);
    // Expanding every "c" twice over would write 60,600 characters.
    EXPECT_LT(text.size(), 20000);
    EXPECT_EQ(repeated.length(kMorning), text.size());

    // Nested formats that write nothing ('' is an empty quoted text) cost
    // time alone: four times the letters cost no more than about four times
    // the time (a run of "c" was once counted again at each of its letters).
    std::vector<bool> measuresAsItWrites;
    const double growth = fbtest::growthFromNTo4N(
        [&](int letters) {
            settings.shortDateFormat = QString(letters, u'c');
            settings.longTimeFormat = QString(letters, u'\'');
            const check::DateTimeFormat silent(QString(letters, u'c'), settings);
            measuresAsItWrites.push_back(silent.length(kMorning) == silent.text(kMorning).size());
        },
        2000);
    ASSERT_FALSE(measuresAsItWrites.empty());
    EXPECT_EQ(std::count(measuresAsItWrites.begin(), measuresAsItWrites.end(), false), 0);
    if (fbtest::kTimingsMeaningful) {
        EXPECT_LT(growth, fbtest::kMostLinearGrowth);
    }
}

}  // namespace
