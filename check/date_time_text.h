#pragma once

#include "check/date_time_format.h"
#include "db/date_time_renderer.h"

#include <array>
#include <cstdint>

namespace check {

// The text of a date-time value under the regional formats: the short date,
// then, when the hour, minute or second is not zero, a blank and the long
// time. Milliseconds never count. Also the rendering the dataset uses for
// date and time values, so that a reported value reads as it was measured.
class DateTimeText final : public db::DateTimeRenderer {
public:
    explicit DateTimeText(const platform::FormatSettings &settings);

    int dateTimeLength(const db::DateTimeValue &value) const
    {
        return date_.length(value) + (value.hasTimeOfDay() ? 1 + time_.length(value) : 0);
    }

    // The same length for a value as the client stores it (day count and
    // ten-thousandths of a second), measured without taking the value apart
    // where the formats allow: the date part's length is remembered by day
    // count, as the rows of a table often share their dates, and the time
    // part's comes from tables.
    int storedLength(std::int32_t storedDays, std::uint32_t storedTime)
    {
        if (!partsApart_ || storedTime >= kTicksPerDay)
            return dateTimeLength(db::decodeTimestamp(storedDays, storedTime));
        int length = dateLength(storedDays);
        if (storedTime >= kTicksPerSecond)  // a time of day; milliseconds alone are none
            length += 1 + time_.timeLength(storedTime);
        return length;
    }

    QString dateTimeText(const db::DateTimeValue &value) const override;
    QString dateText(const db::DateTimeValue &value) const override { return date_.text(value); }
    QString timeText(const db::DateTimeValue &value) const override { return time_.text(value); }

private:
    static constexpr std::uint32_t kTicksPerSecond = 10000;
    static constexpr std::uint32_t kTicksPerDay = 86400u * kTicksPerSecond;
    // 1000-01-01 and 9999-12-31 as stored day counts.
    static constexpr std::int32_t kFirstFourDigitYearDay = -313698;
    static constexpr std::int32_t kLastFourDigitYearDay = 2973483;

    int dateLength(std::int32_t storedDays)
    {
        if (storedDays >= kFirstFourDigitYearDay && storedDays <= kLastFourDigitYearDay && fourDigitYearLength_ >= 0)
            return fourDigitYearLength_;
        DayLength &known = dayLengths_[std::uint32_t(storedDays) % dayLengths_.size()];
        if (known.length < 0 || known.storedDays != storedDays) {
            known.storedDays = storedDays;
            known.length = date_.length(db::decodeDate(storedDays));
        }
        return known.length;
    }

    DateTimeFormat date_;
    DateTimeFormat time_;
    // The short date reads only the date and the long time only the time of day.
    bool partsApart_;
    // The short date's length on every date of four-digit years where that
    // is one length (yyyy-MM-dd, dd.MM.yyyy, ...), else -1.
    int fourDigitYearLength_;
    // Date lengths by day count, a few at a time: each date column of a
    // table keeps its own run of equal dates in its own place.
    struct DayLength {
        std::int32_t storedDays = 0;
        int length = -1;
    };
    std::array<DayLength, 64> dayLengths_{};
};

// A value is reported when its text is longer than 10 characters and not 19.
inline bool isFindingLength(int length)
{
    return length > 10 && length != 19;
}

}  // namespace check
