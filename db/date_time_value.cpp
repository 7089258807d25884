#include "db/date_time_value.h"

#include <cstdlib>

namespace db {

namespace {

// Day 0 of the stored count, 1858-11-17, is day 678881 of the proleptic
// Gregorian count that starts at 0000-03-01.
constexpr std::int64_t kStoredEpochFromMarch0000 = 678881;

// Rounds down where plain division rounds towards zero: -1 by 400 gives -1, not 0. The remainder
// thus stays in 0..b-1 for dates before the epoch, given a positive b.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

// Stored day 0 gives days 678881, era 4, dayOfEra 94493, yearOfEra 258, dayOfYear 261 and
// shiftedMonth 8, hence 17 November 1858.
DateTimeValue decodeDate(std::int32_t storedDays)
{
    // Era arithmetic on 400-year cycles (146097 days), in 64 bits so that no
    // stored count can overflow.
    const std::int64_t days = std::int64_t(storedDays) + kStoredEpochFromMarch0000;
    const std::int64_t era = floorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // The leap days are taken out before dividing by 365. The last term matters only on day
    // 146096, the final day of a cycle, which would otherwise fall into year 400 instead of 399.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
    DateTimeValue value;
    value.day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    value.month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February belong to the shifted year that began the March before, so they need
    // one year more.
    value.year = int(yearOfEra + era * 400 + (value.month <= 2 ? 1 : 0));
    // The stored day 0 was a Wednesday.
    value.dayOfWeek = int(((std::int64_t(storedDays) + 3) % 7 + 7) % 7);
    return value;
}

// Sets only the time members: 342005000 becomes 9:30:00 and 500 milliseconds.
void decodeTime(std::uint32_t storedTime, DateTimeValue &value)
{
    const std::uint32_t seconds = storedTime / 10000;
    value.hour = int(seconds / 3600);
    value.minute = int(seconds / 60 % 60);
    value.second = int(seconds % 60);
    value.millisecond = int(storedTime % 10000 / 10);
}

QString isoText(std::int32_t storedDays, std::uint32_t storedTime)
{
    DateTimeValue value = decodeDate(storedDays);
    decodeTime(storedTime, value);
    // Years past 9999 and before 0 take a sign, as ISO 8601's expanded form does.
    QString year = QStringLiteral("%1").arg(std::abs(value.year), 4, 10, QChar(u'0'));
    if (value.year < 0)
        year.prepend(u'-');
    else if (value.year > 9999)
        year.prepend(u'+');
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6")
                       .arg(year)
                       .arg(value.month, 2, 10, QChar(u'0'))
                       .arg(value.day, 2, 10, QChar(u'0'))
                       .arg(value.hour, 2, 10, QChar(u'0'))
                       .arg(value.minute, 2, 10, QChar(u'0'))
                       .arg(value.second, 2, 10, QChar(u'0'));
    // Padding to four digits keeps the place value: 5000 becomes ".5" and 25 becomes ".0025". The
    // fraction is not zero here, so the trimming loop stops at a digit.
    if (const std::uint32_t fraction = storedTime % 10000) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QChar(u'0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return text;
}

}  // namespace db
