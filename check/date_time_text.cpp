/*
 * Writes a value as the short date and, if it has a time of day, a blank and the long time, as
 * dateTimeLength() counts it.
 */
#include "check/date_time_text.h"

namespace check {

// Needs date_ and time_ declared before the members that query them.
DateTimeText::DateTimeText(const platform::FormatSettings &settings)
    : date_(settings.shortDateFormat, settings), time_(settings.longTimeFormat, settings),
      partsApart_(!date_.readsTime() && !time_.readsDate()),
      fourDigitYearLength_(date_.sameLengthForFourDigitYears() ? date_.length(db::decodeDate(0)) : -1)
{
}

QString DateTimeText::dateTimeText(const db::DateTimeValue &value) const
{
    QString out;
    date_.appendTo(out, value);
    if (value.hasTimeOfDay()) {
        out += u' ';
        time_.appendTo(out, value);
    }
    return out;
}

}  // namespace check
