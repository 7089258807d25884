#pragma once

#include <QString>

#include <cstdint>

namespace db {

// A stored date, time or timestamp taken apart. Any stored day count decodes,
// also those past the year 9999 that the engine itself refuses to write.
struct DateTimeValue {
    int year = 0;
    int month = 1;      // 1..12
    int day = 1;        // 1..31
    int dayOfWeek = 0;  // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;  // the stored ten-thousandths of a second, truncated

    bool hasTimeOfDay() const { return hour != 0 || minute != 0 || second != 0; }
};

// A timestamp as the client hands it over: a day count and a time of day.
struct StoredTimestamp {
    std::int32_t days = 0;   // since 17 November 1858
    std::uint32_t time = 0;  // ten-thousandths of a second since midnight
};

// Day count as the client stores it: days since 17 November 1858.
DateTimeValue decodeDate(std::int32_t storedDays);
// Time of day in ten-thousandths of a second since midnight.
void decodeTime(std::uint32_t storedTime, DateTimeValue &value);

inline DateTimeValue decodeTimestamp(std::int32_t storedDays, std::uint32_t storedTime)
{
    DateTimeValue value = decodeDate(storedDays);
    decodeTime(storedTime, value);
    return value;
}

// A stored timestamp in ISO 8601: "2014-06-05T09:30:00", with the stored
// fraction of a second where there is one ("...T00:00:00.5"); years past
// 9999 or before 0 with a sign.
QString isoText(std::int32_t storedDays, std::uint32_t storedTime);

}  // namespace db
