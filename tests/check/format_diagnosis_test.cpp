/*
 * Feeds stored date-time values to a FormatDiagnosis as findings and checks which format tokens
 * its result blames, with the lengths they wrote and how many findings each had a part in. The
 * diagnosis is built from the format settings, takes one add() per finding, and is then asked for
 * its result(). The parameterized cases spell their values as ISO text, which storedValue() turns
 * into stored values and back again as a check. The tests after them cover how values come apart,
 * tokens measured in their place in a crowded format, and a time of day beyond 24 hours.
 */
#include "check/date_time_format.h"
#include "check/format_diagnosis.h"
#include "tests/support/qt_printers.h"
#include "tests/support/stored_value.h"
#include "tests/support/swedish_formats.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

using check::FormatDiagnosis;

// The stored value that the ISO 8601 text stands for, as the CSV log writes
// it: "2014-06-05T09:30:00", "...T00:00:00.5", "+10000-01-01T00:00:00".
check::StoredValue storedValue(const char *iso)
{
    // The year takes an optional sign and four or more digits, and the fraction, if there is one,
    // one to four.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(?:\.(\d{1,4}))?$)"));
    const QRegularExpressionMatch match = pattern.match(QLatin1String(iso));
    // EXPECT, since the ASSERT macros need a function that returns void. Without a match every
    // part reads as 0 and the test goes on, already failed.
    EXPECT_TRUE(match.hasMatch()) << iso;
    auto part = [&match](int n) { return match.captured(n).toInt(); };
    // The fraction counts ten-thousandths of a second, so it is filled up on the right: "5"
    // becomes "5000", "0001" is 1, and a missing fraction becomes "0000".
    const check::StoredValue value = fbtest::storedValue(part(1), part(2), part(3), part(4), part(5), part(6),
                                                         match.captured(7).leftJustified(4, u'0').toInt());
    // The way back must give the same text, so a case has to spell its value as isoText() does:
    // half a second is ".5", not ".50".
    EXPECT_EQ(value.isoText(), QLatin1String(iso));
    return value;
}

// A date and a time format, the values written with them, and the diagnosis expected of them.
struct DiagnosisCase {
    const char *name;
    const char *date;
    const char *time;
    std::vector<const char *> stored;
    // "date:TOKEN" or "time:TOKEN" (fixed text as "date:=TEXT") with the lengths it gave and its findings.
    std::map<std::string, std::pair<std::vector<int>, qint64>> causes;
    // How many of the findings the standard's own format would give as well: 1 for the year 10000,
    // whose fifth digit makes the text 20 characters instead of 19.
    qint64 standardFindings;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DiagnosisCase.
void PrintTo(const DiagnosisCase &c, std::ostream *out)
{
    *out << c.name;
}

class Diagnosis : public testing::TestWithParam<DiagnosisCase> {};

TEST_P(Diagnosis, NamesTheTokensThatGiveAnotherWidthThanTheStandards)
{
    const DiagnosisCase &c = GetParam();
    platform::FormatSettings formats = fbtest::swedishFormats();
    formats.shortDateFormat = QString::fromUtf8(c.date);
    formats.longTimeFormat = QString::fromUtf8(c.time);
    formats.dateSeparator = u'/';
    // Both marks have two characters, so AMPM gives the single length 2 for 09:30 and 13:00 alike.
    formats.timeAmString = QStringLiteral("AM");
    formats.timePmString = QStringLiteral("PM");
    FormatDiagnosis diagnosis(formats);
    for (const char *stored : c.stored) {
        check::Finding finding;
        finding.stored = storedValue(stored);
        diagnosis.add(finding);
    }
    const check::Diagnosis result = diagnosis.result();
    EXPECT_EQ(result.findings, qint64(c.stored.size()));
    EXPECT_EQ(result.standardFindings, c.standardFindings);
    // Keyed by token, so that causes with equal counts may come in either order. The order by
    // count is checked separately below.
    std::map<std::string, std::pair<std::vector<int>, qint64>> causes;
    for (const check::Diagnosis::Cause &cause : result.causes) {
        // The "=" keeps fixed text apart from a token of the same spelling.
        const std::string key = std::string(cause.timeFormat ? "time:" : "date:") + (cause.fixedText ? "=" : "") +
                                cause.token.toStdString();
        causes[key] = {cause.lengths, cause.findings};
        EXPECT_EQ(cause.format, QString::fromUtf8(cause.timeFormat ? c.time : c.date)) << key;
    }
    // One finding can count for several causes. With "d/M/yyyy", 2014-06-05 counts for both d and
    // M, 2014-06-15 for M alone and 2014-11-05 for d alone, so three findings give two causes of 2
    // each. The lengths are the different ones seen, in rising order: "juni" and "september" give
    // {4, 9}.
    EXPECT_EQ(causes, c.causes);
    // Most findings first.
    for (std::size_t i = 1; i < result.causes.size(); ++i)
        EXPECT_GE(result.causes[i - 1].findings, result.causes[i].findings);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Formats, Diagnosis,
    testing::Values(
        DiagnosisCase{"an hour without a leading zero", "yyyy-MM-dd", "h:mm:ss",
                      {"2014-06-05T09:30:00", "2014-06-05T01:02:03"},
                      {{"time:h", {{1}, 2}}},
                      0},
        DiagnosisCase{"a two-digit year, dates alone and with a time", "yy-MM-dd", "HH:mm:ss",
                      {"2014-06-05T13:45:07", "1999-12-31T23:59:59"},
                      {{"date:yy", {{2}, 2}}},
                      0},
        DiagnosisCase{"one-digit months and days", "d/M/yyyy", "HH:mm:ss",
                      {"2014-06-05T00:00:00", "2014-06-15T00:00:00", "2014-11-05T00:00:00"},
                      {{"date:d", {{1}, 2}}, {"date:M", {{1}, 2}}},
                      0},
        DiagnosisCase{"a month name and a fixed text of three", "dd MMMM yyyy.", "HH:mm:ss",
                      {"2014-06-05T00:00:00", "2014-09-05T00:00:00"},
                      {{"date:MMMM", {{4, 9}, 2}}, {"date:=  .", {{3}, 2}}},
                      0},
        DiagnosisCase{"the 12-hour clock", "M/d/yy", "h:mm:ss AMPM",
                      {"2014-06-05T09:30:00", "2014-12-24T13:00:00"},
                      {{"date:M", {{1}, 1}},
                       {"date:d", {{1}, 1}},
                       {"date:yy", {{2}, 2}},
                       {"time:h", {{1}, 2}},
                       {"time:AMPM", {{2}, 2}},
                       {"time:=:: ", {{3}, 2}}},
                      0},
        DiagnosisCase{"hours with two digits on the 12-hour clock", "yyyy-MM-dd", "hh:mm:ss AMPM",
                      {"2014-06-05T13:00:00"},
                      {{"time:AMPM", {{2}, 1}}, {"time:=:: ", {{3}, 1}}},
                      0},
        DiagnosisCase{"minutes without a leading zero", "yyyy-MM-dd", "HH:m:ss",
                      {"2014-06-05T10:05:00"},
                      {{"time:m", {{1}, 1}}},
                      0},
        DiagnosisCase{"a year of five digits is a finding under the standard too", "yyyy-MM-dd", "HH:mm:ss",
                      {"+10000-01-01T00:00:00"},
                      {{"date:yyyy", {{5}, 1}}},
                      1}));
// clang-format on

TEST(Diagnosis, StoredValuesAreTakenApartAsTheirIsoTextReads)
{
    // The last argument of storedValue() is in ten-thousandths of a second, the last column of a
    // row in milliseconds: 5000 is 500 ms.
    const struct {
        check::StoredValue stored;
        const char *text;
        int year, month, day, hour, minute, second, millisecond;
    } rows[] = {
        {fbtest::storedValue(2014, 6, 5, 9, 30), "2014-06-05T09:30:00", 2014, 6, 5, 9, 30, 0, 0},
        {fbtest::storedValue(2014, 6, 5, 0, 0, 0, 5000), "2014-06-05T00:00:00.5", 2014, 6, 5, 0, 0, 0, 500},
        {fbtest::storedValue(812, 1, 31, 23, 59, 59, 1), "0812-01-31T23:59:59.0001", 812, 1, 31, 23, 59, 59, 0},
        {fbtest::storedValue(10000, 2, 29), "+10000-02-29T00:00:00", 10000, 2, 29, 0, 0, 0, 0},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.stored.isoText(), row.text);
        const db::DateTimeValue value = row.stored.parts();
        EXPECT_EQ(value.year, row.year) << row.text;
        EXPECT_EQ(value.month, row.month) << row.text;
        EXPECT_EQ(value.day, row.day) << row.text;
        EXPECT_EQ(value.hour, row.hour) << row.text;
        EXPECT_EQ(value.minute, row.minute) << row.text;
        EXPECT_EQ(value.second, row.second) << row.text;
        // Whole milliseconds only: one ten-thousandth of a second, 0.1 ms, comes out as 0, though
        // isoText() still shows it.
        EXPECT_EQ(value.millisecond, row.millisecond) << row.text;
    }
    // The last moment of a day sorts before the next midnight, so the date weighs more than the
    // time of day.
    EXPECT_LT(fbtest::storedValue(2014, 6, 5, 23, 59, 59, 9999), fbtest::storedValue(2014, 6, 6));
}

// Each "c" and "t" is measured where it stands in the format, as the check
// writes it. Regional formats that name "c" over and over are expanded only
// so far (a budget for the whole format); "c" measured on its own, outside
// its format, gave every one of them the full expansion, lengths the check
// never wrote.
TEST(Diagnosis, TokensGiveTheLengthsTheCheckWrites)
{
    platform::FormatSettings formats = fbtest::swedishFormats();
    formats.shortDateFormat = QString(60, u'c');
    formats.longTimeFormat = QStringLiteral("HH:mm:ss");
    FormatDiagnosis diagnosis(formats);
    check::Finding finding;
    finding.stored = fbtest::storedValue(2014, 6, 5, 9, 30);
    diagnosis.add(finding);

    // The length of the whole date text, against which the lengths of the single tokens are added
    // up.
    const int written = check::DateTimeFormat(formats.shortDateFormat, formats).length(finding.stored.parts());
    int measured = 0;
    int blamed = 0;
    for (const check::Diagnosis::Cause &cause : diagnosis.result().causes) {
        if (cause.timeFormat)
            continue;
        // With a single finding each token can have given only one length.
        ASSERT_EQ(cause.lengths.size(), 1u);
        measured += cause.lengths[0];  // the fixed text's too, which is none here
        if (!cause.fixedText) {
            EXPECT_EQ(cause.token, "c");
            ++blamed;
        }
    }
    // The tokens it does not name gave the standard's 19 characters.
    EXPECT_EQ(measured + 19 * (60 - blamed), written);
    // If no token were blamed, the sum above would also hold for 60 full expansions of 19
    // characters, 1140 in all, and the test would show nothing about the budget.
    EXPECT_GT(blamed, 0);
}

// Every finding counts, also one whose stored time of day is a day or more,
// which only a damaged value holds (its hour is 24 or more).
TEST(Diagnosis, EveryFindingCounts)
{
    platform::FormatSettings formats = fbtest::swedishFormats();
    formats.longTimeFormat = QStringLiteral("h:mm:ss");
    FormatDiagnosis diagnosis(formats);
    check::Finding finding;
    finding.stored = fbtest::storedValue(2014, 6, 5, 9, 30);
    diagnosis.add(finding);
    // The time of day counts ten-thousandths of a second: 36000000 is an hour and 864000000 a day,
    // so this is 24 + 5 hours. The date stays that of the first finding.
    finding.stored.time = 864000000u + 5u * 36000000u;  // "29:00:00"
    diagnosis.add(finding);
    const check::Diagnosis result = diagnosis.result();
    // The second value counts here although no token is blamed for it, so this total can be higher
    // than the findings of the causes.
    EXPECT_EQ(result.findings, 2);
    ASSERT_EQ(result.causes.size(), 1u);
    EXPECT_EQ(result.causes[0].token, "h");
    EXPECT_EQ(result.causes[0].lengths, std::vector<int>{1});  // 9 o'clock; 29 has the standard's two digits
    EXPECT_EQ(result.causes[0].findings, 1);
}

}  // namespace
