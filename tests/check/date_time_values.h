#pragma once

#include "db/date_time_value.h"
#include "tests/support/stored_date.h"

namespace checktest {

// A stored value from its parts, as the client library decodes it.
inline db::DateTimeValue at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    db::DateTimeValue value = db::decodeDate(fbtest::storedDays(year, month, day));
    value.hour = hour;
    value.minute = minute;
    value.second = second;
    value.millisecond = ms;
    return value;
}

}  // namespace checktest
