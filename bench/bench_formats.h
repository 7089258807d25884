#pragma once

#include "platform/format_settings.h"

namespace bench {

// The formats every variant runs under: a Swedish desktop whose clock shows
// hours without a leading zero, so 09:30 reads "2014-06-05 9:30:00", 18
// characters, a finding; 10:00 and later give 19, midnight the 10 of the date.
inline platform::FormatSettings benchFormats()
{
    platform::FormatSettings s;
    s.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    s.LongTimeFormat = QStringLiteral("h:mm:ss");
    s.DateSeparator = u'-';
    s.TimeSeparator = u':';
    s.TimeAMString = QStringLiteral("fm");
    s.TimePMString = QStringLiteral("em");
    s.ShortMonthNames = {"jan", "feb", "mars", "apr", "maj", "juni", "juli", "aug", "sep", "okt", "nov", "dec"};
    s.LongMonthNames = {"januari", "februari", "mars",      "april",   "maj",      "juni",
                        "juli",    "augusti",  "september", "oktober", "november", "december"};
    s.ShortDayNames = {"sön", "mån", "tis", "ons", "tors", "fre", "lör"};
    s.LongDayNames = {"söndag", "måndag", "tisdag", "onsdag", "torsdag", "fredag", "lördag"};
    s.DecimalSeparator = u'.';
    return s;
}

}  // namespace bench
