#pragma once

// The regional format settings of a fuzz input, shared by the targets that
// take formats.

#include "db/date_time_value.h"
#include "platform/format_settings.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz {

// A stored timestamp as the client library hands it out: days and
// ten-thousandths of a second, little-endian, in the first eight bytes.
struct StoredTimestamp {
    std::int32_t days = 0;
    std::uint32_t time = 0;
};

constexpr std::size_t kStoredTimestampSize = 8;

inline StoredTimestamp storedTimestampFrom(const std::uint8_t *data)
{
    StoredTimestamp stored;
    std::memcpy(&stored.days, data, 4);
    std::memcpy(&stored.time, data + 4, 4);
    return stored;
}

// A decoded value as a failure report shows it: "2014-6-5 9:30:0.0 dow 4".
inline QString valueText(const db::DateTimeValue &v)
{
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7 dow %8")
        .arg(v.year)
        .arg(v.month)
        .arg(v.day)
        .arg(v.hour)
        .arg(v.minute)
        .arg(v.second)
        .arg(v.millisecond)
        .arg(v.dayOfWeek);
}

// English names and ISO formats: what a setting the input leaves out keeps.
inline platform::FormatSettings plainSettings()
{
    platform::FormatSettings s;
    s.shortDateFormat = QStringLiteral("yyyy-MM-dd");
    s.longTimeFormat = QStringLiteral("hh:mm:ss");
    s.timeAmString = QStringLiteral("AM");
    s.timePmString = QStringLiteral("PM");
    const char *months[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
    const char *days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 12; ++i) {
        s.longMonthNames[std::size_t(i)] = QString::fromLatin1(months[i]);
        s.shortMonthNames[std::size_t(i)] = s.longMonthNames[std::size_t(i)].left(3);
    }
    for (int i = 0; i < 7; ++i) {
        s.longDayNames[std::size_t(i)] = QString::fromLatin1(days[i]);
        s.shortDayNames[std::size_t(i)] = s.longDayNames[std::size_t(i)].left(3);
    }
    return s;
}

// From the lines of an input, starting at line first: the short date
// format, the long time format, the date and time separators, the AM and PM
// texts, then the month and day names (12 short, 12 long, 7 short, 7 long).
inline platform::FormatSettings settingsFrom(const QStringList &lines, qsizetype first)
{
    platform::FormatSettings s = plainSettings();
    qsizetype n = first;
    auto take = [&](QString &field) {
        if (n < lines.size())
            field = lines[n];
        ++n;
    };
    take(s.shortDateFormat);
    take(s.longTimeFormat);
    if (n < lines.size()) {
        const QString &separators = lines[n];
        if (separators.size() > 0)
            s.dateSeparator = separators[0];
        if (separators.size() > 1)
            s.timeSeparator = separators[1];
    }
    ++n;
    take(s.timeAmString);
    take(s.timePmString);
    for (auto &name : s.shortMonthNames)
        take(name);
    for (auto &name : s.longMonthNames)
        take(name);
    for (auto &name : s.shortDayNames)
        take(name);
    for (auto &name : s.longDayNames)
        take(name);
    return s;
}

}  // namespace fuzz
