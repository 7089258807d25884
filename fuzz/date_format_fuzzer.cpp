// Date-time formats come from the user's regional settings and stored values
// from any database the tool is pointed at; neither is under the tool's
// control. The scan trusts length() and storedLength() to equal the size of
// the text for every value without building the text, so that equality is
// the property here.
//
// Input: 4 bytes stored day count and 4 bytes stored time (little-endian),
// then lines of UTF-8: the format, the short date format, the long time
// format, the date and time separators, the AM and PM texts, then the month
// and day names (12 short, 12 long, 7 short, 7 long). Missing lines keep a
// plain default.
#include "format_input.h"
#include "fuzz_check.h"

#include "check/date_time_format.h"
#include "check/date_time_text.h"
#include "db/date_time_value.h"
#include "tests/support/stored_date.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

bool isLeapYear(std::int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(std::int64_t year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

QString describe(std::int32_t days, std::uint32_t time, const db::DateTimeValue &v)
{
    return QStringLiteral("stored %1/%2 -> %3").arg(days).arg(time).arg(fuzz::valueText(v));
}

void checkDecoding(std::int32_t days, std::uint32_t time)
{
    const db::DateTimeValue v = db::decodeTimestamp(days, time);
    const auto what = [&] { return describe(days, time, v); };
    FUZZ_CHECK(v.month >= 1 && v.month <= 12, "month out of range", what());
    FUZZ_CHECK(v.day >= 1 && v.day <= daysInMonth(v.year, v.month), "day out of range", what());
    FUZZ_CHECK(v.dayOfWeek >= 0 && v.dayOfWeek <= 6, "day of week out of range", what());
    FUZZ_CHECK(std::uint32_t(v.hour) == time / 36000000u, "hour is not the whole hours", what());
    FUZZ_CHECK(v.minute >= 0 && v.minute < 60 && v.second >= 0 && v.second < 60, "minute or second", what());
    FUZZ_CHECK(v.millisecond >= 0 && v.millisecond < 1000, "millisecond out of range", what());
    FUZZ_CHECK(fbtest::storedDays(v.year, v.month, v.day) == days, "the date is not the stored day count's", what());

    if (days < std::numeric_limits<std::int32_t>::max()) {
        // The next stored day is the next calendar day and the next weekday.
        const db::DateTimeValue next = db::decodeDate(days + 1);
        const bool sameMonth = next.year == v.year && next.month == v.month && next.day == v.day + 1;
        const bool newMonth = next.day == 1 && v.day == daysInMonth(v.year, v.month) &&
                              ((next.year == v.year && next.month == v.month + 1) ||
                               (next.year == v.year + 1 && next.month == 1 && v.month == 12));
        FUZZ_CHECK(sameMonth || newMonth, "the next day count is not the next date", what());
        FUZZ_CHECK(next.dayOfWeek == (v.dayOfWeek + 1) % 7, "the next day count is not the next weekday", what());
    }

    // And the other way round, from a calendar date the input picks.
    const int year = int(days % 5000000);
    const int month = int(time % 12) + 1;
    const int day = int(time / 12 % std::uint32_t(daysInMonth(year, month))) + 1;
    const db::DateTimeValue back = db::decodeDate(fbtest::storedDays(year, month, day));
    FUZZ_CHECK(back.year == year && back.month == month && back.day == day, "decodeDate(storedDays(date)) != date",
               describe(fbtest::storedDays(year, month, day), 0, back));
}

void checkFormat(const check::DateTimeFormat &format, const db::DateTimeValue &value, const QString &formatText)
{
    const QString text = format.text(value);
    FUZZ_CHECK(format.length(value) == text.size(), "length() differs from the size of text()",
               formatText + QStringLiteral(" -> ") + text);
    QString appended = QStringLiteral("<>");
    format.appendTo(appended, value);
    FUZZ_CHECK(appended == QStringLiteral("<>") + text, "appendTo() differs from text()", formatText);
}

void checkDateTimeText(const check::DateTimeText &dateTime, const check::DateTimeFormat &date,
                       const db::DateTimeValue &value, const platform::FormatSettings &settings)
{
    const auto what = [&] { return settings.shortDateFormat + u'|' + settings.longTimeFormat; };
    const QString text = dateTime.dateTimeText(value);
    FUZZ_CHECK(dateTime.dateTimeLength(value) == text.size(), "dateTimeLength() differs from the text's size",
               what() + QStringLiteral(" -> ") + text);
    FUZZ_CHECK(dateTime.dateText(value) == date.text(value), "dateText() is not the short date format", what());
    FUZZ_CHECK(text.startsWith(dateTime.dateText(value)), "the date-time text does not start with the date", what());
    FUZZ_CHECK(value.hasTimeOfDay() || text.size() == dateTime.dateText(value).size(),
               "a value at midnight shows a time", what());
}

// The scan measures stored values without taking them apart where it can
// (remembered date lengths, time tables): every way must give the text's length.
void checkStoredLength(check::DateTimeText &dateTime, std::int32_t days, std::uint32_t time,
                       const platform::FormatSettings &settings)
{
    const int expected = int(dateTime.dateTimeText(db::decodeTimestamp(days, time)).size());
    const auto what = [&] {
        return settings.shortDateFormat + u'|' + settings.longTimeFormat +
               QStringLiteral(" stored %1/%2 text length %3").arg(days).arg(time).arg(expected);
    };
    FUZZ_CHECK(dateTime.storedLength(days, time) == expected, "storedLength() differs from the text's length", what());
    FUZZ_CHECK(dateTime.storedLength(days, time) == expected, "storedLength() changed when asked again", what());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < fuzz::kStoredTimestampSize)
        return 0;
    const auto [storedDays, storedTime] = fuzz::storedTimestampFrom(data);
    checkDecoding(storedDays, storedTime);

    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 8), qsizetype(size - 8)).split(u'\n');
    const QString formatText = lines.value(0);
    const platform::FormatSettings settings = fuzz::settingsFrom(lines, 1);

    // The input's value and the extremes that any stored value can reach.
    const db::DateTimeValue values[] = {
        db::decodeTimestamp(storedDays, storedTime),
        db::decodeTimestamp(storedDays, 0),
        db::decodeTimestamp(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::uint32_t>::max()),
        db::decodeTimestamp(std::numeric_limits<std::int32_t>::max(), 12 * 36000000u),
    };

    const check::DateTimeFormat format(formatText, settings);
    const check::DateTimeFormat date(settings.shortDateFormat, settings);
    check::DateTimeText dateTime(settings);
    for (const db::DateTimeValue &value : values) {
        checkFormat(format, value, formatText);
        checkDateTimeText(dateTime, date, value, settings);
    }

    // Neighbouring days, days that share a remembered place (64 apart), and
    // the input's time as a time of day, of a whole second and as it is.
    const std::uint32_t timeOfDay = storedTime % 864000000u;
    for (const std::int64_t day : {std::int64_t(storedDays), std::int64_t(storedDays) + 1,
                                   std::int64_t(storedDays) + 64, std::int64_t(storedDays) - 64}) {
        if (day < std::numeric_limits<std::int32_t>::min() || day > std::numeric_limits<std::int32_t>::max())
            continue;
        for (const std::uint32_t time : {storedTime, timeOfDay, timeOfDay / 10000 * 10000, timeOfDay % 10000, 0u})
            checkStoredLength(dateTime, std::int32_t(day), time, settings);
    }
    return 0;
}
