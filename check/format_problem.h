#pragma once

#include <QString>

namespace check {

// Why a format given in place of the user's short date or long time format
// (in Windows' letters or the settings' own, platform::localePattern) cannot
// be one.
enum class FormatProblem {
    None,
    Empty,
    // A line break, a tab or another control character, which no regional
    // format holds: the text would break the log's lines.
    ControlCharacter,
    // A short date format that shows neither the day of the month ("d",
    // "dd"), the month ("M" to "MMMM") nor the year ("y", "yy", "yyyy"),
    // outside quoted text, as the check reads the format: in "HH:mm" the "mm"
    // after an hour is the minute.
    NoDatePart,
    // A long time format that shows no hour ("h", "hh", "H", "HH") outside
    // quoted text; the long time is built from the hour's clock.
    NoHour,
};

FormatProblem shortDateFormatProblem(const QString &format);
FormatProblem longTimeFormatProblem(const QString &format);

}  // namespace check
