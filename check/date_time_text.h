#pragma once

#include "check/date_time_format.h"
#include "db/date_time_renderer.h"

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

    QString dateTimeText(const db::DateTimeValue &value) const override;
    QString dateText(const db::DateTimeValue &value) const override { return date_.text(value); }
    QString timeText(const db::DateTimeValue &value) const override { return time_.text(value); }

private:
    DateTimeFormat date_;
    DateTimeFormat time_;
};

// A value is reported when its text is longer than 10 characters and not 19.
inline bool isFindingLength(int length)
{
    return length > 10 && length != 19;
}

}  // namespace check
