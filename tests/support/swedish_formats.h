#pragma once

#include "platform/format_settings.h"

namespace fbtest {

// Formats as a Swedish desktop has them: yyyy-MM-dd, and hours with or
// without a leading zero (without one, 09:30 reads "9:30:00" and a date with
// that time has 18 characters: a finding).
inline platform::FormatSettings swedishFormats(bool leadingZeroHour = true)
{
    platform::FormatSettings s;
    s.shortDateFormat = QStringLiteral("yyyy-MM-dd");
    s.longTimeFormat = leadingZeroHour ? QStringLiteral("hh:mm:ss") : QStringLiteral("h:mm:ss");
    s.dateSeparator = u'-';
    s.timeSeparator = u':';
    s.timeAmString = QStringLiteral("fm");
    s.timePmString = QStringLiteral("em");
    s.shortMonthNames = {"jan", "feb", "mars", "apr", "maj", "juni", "juli", "aug", "sep", "okt", "nov", "dec"};
    s.longMonthNames = {"januari", "februari", "mars",      "april",   "maj",      "juni",
                        "juli",    "augusti",  "september", "oktober", "november", "december"};
    s.shortDayNames = {"sön", "mån", "tis", "ons", "tors", "fre", "lör"};
    s.longDayNames = {"söndag", "måndag", "tisdag", "onsdag", "torsdag", "fredag", "lördag"};
    s.decimalSeparator = u'.';
    return s;
}

}  // namespace fbtest

namespace fbtest {

// Puts the given formats in place for a scope and the earlier ones back after it.
class ScopedFormats {
public:
    explicit ScopedFormats(const platform::FormatSettings &formats) { platform::setCurrentFormatSettings(formats); }
    ~ScopedFormats() { platform::setCurrentFormatSettings(saved_); }
    ScopedFormats(const ScopedFormats &) = delete;
    ScopedFormats &operator=(const ScopedFormats &) = delete;

private:
    platform::FormatSettings saved_ = platform::currentFormatSettings();
};

}  // namespace fbtest
