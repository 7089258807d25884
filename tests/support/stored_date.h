#pragma once

#include <QDate>

#include <cstdint>

namespace fbtest {

// The day count the engine stores for a real calendar date (days since
// 17 November 1858), worked out by QDate rather than by the code under test.
// Years are counted as the engine counts them, with a year 0 (QDate's 1 BC).
inline std::int32_t storedDays(int year, int month, int day)
{
    const QDate date(year > 0 ? year : year - 1, month, day);
    return std::int32_t(date.toJulianDay() - QDate(1858, 11, 17).toJulianDay());
}

// The stored time of day: ten-thousandths of a second since midnight.
inline std::uint32_t storedTime(int hour, int minute = 0, int second = 0, int tenThousandths = 0)
{
    return std::uint32_t((hour * 60 + minute) * 60 + second) * 10000u + std::uint32_t(tenThousandths);
}

}  // namespace fbtest
