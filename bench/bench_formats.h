#pragma once

#include "tests/support/swedish_formats.h"

namespace bench {

// The formats every variant runs under: a Swedish desktop whose clock shows
// hours without a leading zero, so 09:30 reads "2014-06-05 9:30:00", 18
// characters, a finding; 10:00 and later give 19, midnight the 10 of the date.
inline platform::FormatSettings benchFormats()
{
    return fbtest::swedishFormats(false);
}

}  // namespace bench
