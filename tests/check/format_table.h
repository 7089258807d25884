#pragma once

namespace checktest {

// Short date and long time formats that together use every token the
// formats know: names short and long, quoted text of both kinds, the AM/PM
// marks, both clocks, two- and four-digit years, milliseconds, "c" and "t",
// and tokens of one part in the other's format. Combined with the regional
// settings of several locales; the first entry stands for the locale's own.
struct FormatPair {
    const char *date;  // null: the locale's own
    const char *time;
};

inline constexpr FormatPair kFormats[] = {
    {nullptr, nullptr},
    {"yyyy-MM-dd", "h:mm:ss"},
    {"yyyy-MM-dd", "hh:mm:ss"},
    {"M/d/yyyy", "h:mm:ss AMPM"},
    {"d/M/yy", "hh:mm:ss am/pm"},
    {"yy/MM/dd", "hh:mm:ss AMPM"},
    {"yyyy/M/d", "AMPM h:mm:ss"},
    {"dd.MM.yyyy", "HH:mm:ss.zzz"},
    {"d MMM yyyy", "h:mm a/p"},
    {"dddd d MMMM yyyy", "HH:mm"},
    {"ddd dd MMM yy", "h:mm:ss.z"},
    {"'den' d MMMM", "\"kl\" h:nn"},
    {"d-MMMM-yyyy", "h:mm:ss.zzz AMPM"},
    {"e/M/d", "H:mm:ss"},
    {"d/M/yy", "c"},                // the date in the time part
    {"dd/MM/yyyy t", "h:mm:ss"},    // the time in the date part, with or without a time of day
    {"yyyyy-MM-dd z", "hh:mm:ss"},  // milliseconds in the date part
};

}  // namespace checktest
