/*
 * Checks how numbers become text with at most 15 significant digits, in fixed notation from
 * 0.00001 up to 15 digits before the point and in scientific notation outside that. One function
 * takes an integer with a decimal scale, the other a double, and both get the separator from the
 * caller.
 */
#include "db/number_text.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The value is unscaled times ten to the power of scale: 1250 with scale -2 is 12.50.
struct ScaledCase {
    std::int64_t unscaled;
    int scale;
    const char *expected;
};

TEST(FormatScaled, GeneralFormatOfExactValues)
{
    // Rounding comes before the choice of notation: 999999999999999.5 carries to 1E15. The
    // smallest 64-bit integer has no positive counterpart in its type, so its sign needs care.
    const ScaledCase cases[] = {
        {1250, -2, "12.5"},  // trailing zero of the fraction dropped
        {10000, -2, "100"},  // no fraction at all
        {-1250, -2, "-12.5"},
        {5, -2, "0.05"},
        {1, -5, "0.00001"},  // smallest fixed value
        {1, -6, "1E-6"},     // below it: scientific
        {-15, -8, "-1.5E-7"},
        {0, -2, "0"},
        {123456789012345, 0, "123456789012345"},
        {1234567890123456, 0, "1.23456789012346E15"},  // 16 digits: rounded to 15, scientific
        {123456789012345678, -2, "1.23456789012346E15"},
        {999999999999999449, -3, "999999999999999"},  // 15 nines before the point
        {999999999999999500, -3, "1E15"},             // rounds up to 16 digits
        {std::numeric_limits<std::int64_t>::min(), -4, "-922337203685478"},
        {42, 0, "42"},
    };
    for (const ScaledCase &c : cases)
        EXPECT_EQ(db::formatScaled(c.unscaled, c.scale, u'.'), c.expected) << c.unscaled << "e" << c.scale;
}

TEST(FormatScaled, UsesTheGivenSeparator)
{
    EXPECT_EQ(db::formatScaled(1250, -2, u','), "12,5");
    EXPECT_EQ(db::formatScaled(15, -8, u','), "1,5E-7");
}

TEST(FormatGeneral, FloatingPointValues)
{
    // Limits are tried from both sides: 1e-5 stays fixed while 9.9e-6 does not.
    const std::pair<double, const char *> cases[] = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {100.0, "100"},
        {-2.5, "-2.5"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {1.5e-5, "0.000015"},
        {1e-5, "0.00001"},
        {9.9e-6, "9.9E-6"},
        {0.0001, "0.0001"},
        {double(1.1f), "1.10000002384186"},  // a FLOAT column widened, as the platform shows it
        {0.0, "0"},
        {std::nan(""), "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(db::formatGeneral(value, u'.'), expected) << value;
}

}  // namespace
