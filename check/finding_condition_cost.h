#pragma once

#include "check/date_time_part.h"

#include <cmath>

namespace check {

// What a finding condition costs the engine, in rows handed out: the model
// by which the compiler weighs a condition against reading every row and
// one condition against another. docs/prefilter.md explains it and where
// its figures come from.

// Handing a row out costs about as much as this many comparisons on
// EXTRACT, as the benchmark measures the engine.
inline constexpr double kComparisonsPerRow = 18;

// What a condition costs per row: the share of rows it lets through, and
// its comparisons as if each were evaluated. Reading every row costs 1.
inline double costOf(double share, int comparisons)
{
    return share + comparisons / kComparisonsPerRow;
}

// How the stored values of a part are weighed, for the share of rows a
// condition lets through. Many date-time columns hold dates without a time
// of day, and times are often kept to the second, so values are weighed as
// if half of them had no time of day and half had no fraction of a second:
// an hour, a minute and a second of 0 each take the cube root of one half,
// a millisecond of 0 one half, the other values of these parts share the
// rest evenly, and the parts of the date spread evenly over their values.
struct ValueShares {
    double atZero = 0;  // the share of the value 0; 0 where all values share evenly
    int span = 1;       // how many values the part stores

    // The share of stored values that have this value of the part.
    double of(int value) const { return atZero == 0 ? 1.0 / span : value == 0 ? atZero : (1 - atZero) / (span - 1); }
};

inline ValueShares valueShares(DateTimePart part)
{
    static const double clock = std::cbrt(0.5);
    const PartRange stored = storedRange(part);
    ValueShares shares;
    shares.span = stored.last - stored.first + 1;
    switch (part) {
    case DateTimePart::Hour:
    case DateTimePart::Minute:
    case DateTimePart::Second: shares.atZero = clock; break;
    case DateTimePart::Millisecond: shares.atZero = 0.5; break;
    default: break;
    }
    return shares;
}

}  // namespace check
