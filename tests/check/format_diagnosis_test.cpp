#include "check/format_diagnosis.h"
#include "tests/support/qt_printers.h"
#include "tests/support/swedish_formats.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using check::FormatDiagnosis;

struct DiagnosisCase {
    const char *name;
    const char *date;
    const char *time;
    std::vector<const char *> stored;
    // "date:TOKEN" or "time:TOKEN" (fixed text as "date:=TEXT") with the lengths it gave and its findings.
    std::map<std::string, std::pair<std::vector<int>, qint64>> causes;
    qint64 standardFindings;
};

void PrintTo(const DiagnosisCase &c, std::ostream *out) { *out << c.name; }

class Diagnosis : public testing::TestWithParam<DiagnosisCase> {};

TEST_P(Diagnosis, NamesTheTokensThatGiveAnotherWidthThanTheStandards)
{
    const DiagnosisCase &c = GetParam();
    platform::FormatSettings formats = fbtest::swedishFormats();
    formats.ShortDateFormat = QString::fromUtf8(c.date);
    formats.LongTimeFormat = QString::fromUtf8(c.time);
    formats.DateSeparator = u'/';
    formats.TimeAMString = QStringLiteral("AM");
    formats.TimePMString = QStringLiteral("PM");
    FormatDiagnosis diagnosis(formats);
    for (const char *stored : c.stored) {
        check::Finding finding;
        finding.stored = QString::fromLatin1(stored);
        diagnosis.add(finding);
    }
    const check::Diagnosis result = diagnosis.result();
    EXPECT_EQ(result.findings, qint64(c.stored.size()));
    EXPECT_EQ(result.standardFindings, c.standardFindings);
    std::map<std::string, std::pair<std::vector<int>, qint64>> causes;
    for (const check::Diagnosis::Cause &cause : result.causes) {
        const std::string key = std::string(cause.timeFormat ? "time:" : "date:") + (cause.fixedText ? "=" : "") +
                                cause.token.toStdString();
        causes[key] = {cause.lengths, cause.findings};
        EXPECT_EQ(cause.format, QString::fromUtf8(cause.timeFormat ? c.time : c.date)) << key;
    }
    EXPECT_EQ(causes, c.causes);
    // Most findings first.
    for (std::size_t i = 1; i < result.causes.size(); ++i)
        EXPECT_GE(result.causes[i - 1].findings, result.causes[i].findings);
}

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

TEST(Diagnosis, StoredValuesAreReadAsTheyAreWritten)
{
    const struct {
        const char *text;
        bool ok;
        int year, month, day, hour, minute, second, millisecond;
    } rows[] = {
        {"2014-06-05T09:30:00", true, 2014, 6, 5, 9, 30, 0, 0},
        {"2014-06-05T00:00:00.5", true, 2014, 6, 5, 0, 0, 0, 500},
        {"0812-01-31T23:59:59.0001", true, 812, 1, 31, 23, 59, 59, 0},
        {"+10000-02-29T00:00:00", true, 10000, 2, 29, 0, 0, 0, 0},
        {"2014-06-05 09:30:00", false},
        {"2014-13-05T09:30:00", false},
        {"2014-06-05T24:00:00", false},
        {"2014-06-05T09:30", false},
        {"", false},
    };
    for (const auto &row : rows) {
        db::DateTimeValue value;
        ASSERT_EQ(FormatDiagnosis::parseStored(QString::fromLatin1(row.text), value), row.ok) << row.text;
        if (!row.ok)
            continue;
        EXPECT_EQ(value.year, row.year) << row.text;
        EXPECT_EQ(value.month, row.month) << row.text;
        EXPECT_EQ(value.day, row.day) << row.text;
        EXPECT_EQ(value.hour, row.hour) << row.text;
        EXPECT_EQ(value.minute, row.minute) << row.text;
        EXPECT_EQ(value.second, row.second) << row.text;
        EXPECT_EQ(value.millisecond, row.millisecond) << row.text;
    }
}

}  // namespace
