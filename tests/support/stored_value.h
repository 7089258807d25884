#pragma once

#include "check/finding.h"
#include "tests/support/stored_date.h"

namespace fbtest {

// The stored value of a calendar date and a time of day.
inline check::StoredValue storedValue(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                      int tenThousandths = 0)
{
    return {storedDays(year, month, day), storedTime(hour, minute, second, tenThousandths)};
}

}  // namespace fbtest
