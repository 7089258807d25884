#pragma once

#include "db/date_time_value.h"

#include <array>

namespace check {

// The parts of a date-time value that a format token or a condition reads.
enum class DateTimePart { Year, Month, Day, Weekday, Hour, Minute, Second, Millisecond };

inline constexpr std::array<DateTimePart, 8> kDateTimeParts = {
    DateTimePart::Year, DateTimePart::Month,  DateTimePart::Day,    DateTimePart::Weekday,
    DateTimePart::Hour, DateTimePart::Minute, DateTimePart::Second, DateTimePart::Millisecond,
};

// The parts of the date; the others are those of the time of day.
inline constexpr bool isDatePart(DateTimePart part)
{
    return part == DateTimePart::Year || part == DateTimePart::Month || part == DateTimePart::Day ||
           part == DateTimePart::Weekday;
}

// The parts that make a time of day, when one of them is not zero;
// milliseconds alone make none.
inline constexpr bool isClockPart(DateTimePart part)
{
    return part == DateTimePart::Hour || part == DateTimePart::Minute || part == DateTimePart::Second;
}

// An inclusive range of a part's values.
struct PartRange {
    int first = 0;
    int last = 0;

    bool contains(int value) const { return value >= first && value <= last; }
    friend bool operator==(const PartRange &, const PartRange &) = default;
};

// The values of a part in what the engine stores: years 1 to 9999, weekday
// 0 (Sunday) to 6, hours 0 to 23, milliseconds 0 to 999, and so on.
inline constexpr PartRange storedRange(DateTimePart part)
{
    switch (part) {
    case DateTimePart::Year: return {1, 9999};
    case DateTimePart::Month: return {1, 12};
    case DateTimePart::Day: return {1, 31};
    case DateTimePart::Weekday: return {0, 6};
    case DateTimePart::Hour: return {0, 23};
    case DateTimePart::Minute:
    case DateTimePart::Second: return {0, 59};
    case DateTimePart::Millisecond: return {0, 999};
    }
    return {0, 0};
}

// The value's fields by part, in the order of DateTimePart.
inline constexpr std::array<int db::DateTimeValue::*, 8> kPartFields = {
    &db::DateTimeValue::year, &db::DateTimeValue::month,  &db::DateTimeValue::day,    &db::DateTimeValue::dayOfWeek,
    &db::DateTimeValue::hour, &db::DateTimeValue::minute, &db::DateTimeValue::second, &db::DateTimeValue::millisecond,
};

// One lookup rather than a switch: the format engine reads a part for
// every token it measures.
inline int partValue(const db::DateTimeValue &value, DateTimePart part)
{
    return value.*kPartFields[std::size_t(part)];
}

inline void setPartValue(db::DateTimeValue &value, DateTimePart part, int partValue)
{
    switch (part) {
    case DateTimePart::Year: value.year = partValue; break;
    case DateTimePart::Month: value.month = partValue; break;
    case DateTimePart::Day: value.day = partValue; break;
    case DateTimePart::Weekday: value.dayOfWeek = partValue; break;
    case DateTimePart::Hour: value.hour = partValue; break;
    case DateTimePart::Minute: value.minute = partValue; break;
    case DateTimePart::Second: value.second = partValue; break;
    case DateTimePart::Millisecond: value.millisecond = partValue; break;
    }
}

// Whether the engine can hold the value: a year from 1 to 9999 and a time
// below a day (the day count decodes to a real date whatever it is).
inline bool isStorableValue(const db::DateTimeValue &value)
{
    return value.year >= 1 && value.year <= 9999 && value.hour >= 0 && value.hour <= 23;
}

}  // namespace check
