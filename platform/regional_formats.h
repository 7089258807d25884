#pragma once

#include "platform/format_settings.h"

#include <QString>
#include <QStringList>

class QProcessEnvironment;

namespace platform {

// A short date or long time format as regional settings show it, in
// Windows' letters ("d/M/yyyy", "h:mm:ss tt") or in the letters of the
// settings' own formats ("M/d/yy", "h:mm:ss AMPM"), in QLocale's letters,
// as a locale's patterns have them. Converted as Qt converts the patterns of
// its system locale on Windows: "y" becomes "yy", "yyy" "yyyy", five y
// "yyyy", the era "gg" goes, "t" and "tt" (the AM/PM mark) become "AP",
// quoted text stays quoted. The settings' own formats come through as they
// are, read the same way.
QString localePattern(const QString &format);

// The settings as a locale with this short date format would make them (see
// formatSettingsFromPatterns), the rest of them as it is: the format,
// converted by localePattern, becomes the short date format, and the date
// separator is its first character that is no letter, outside quoted text
// ("/" where it has none).
FormatSettings withShortDateFormat(FormatSettings settings, const QString &format);

// The same with this long time format: the long time format is built from
// what the format's clock shows, as from a locale's long time pattern. The
// time separator becomes the punctuation right after the hour, except ":",
// which stands for the settings' own separator as it does in their own
// formats ("h:mm:ss" taken from settings whose separator is "." keeps the
// "."); where the format shows none after the hour, the settings' separator
// stays too. A format without an hour leaves the settings as they are.
FormatSettings withLongTimeFormat(FormatSettings settings, const QString &format);

// Both of the above, for the formats that are not empty.
FormatSettings withRegionalFormats(FormatSettings settings, const QString &shortDate, const QString &longTime);

// A long time format of the settings (longTimeFormatFor: "hh:mm:ss",
// "h:mm:ss AMPM", "AMPM hh:mm:ss") in the letters a user reads and types in
// the system's regional settings, Windows' ones: "HH" and "H" for the hour
// of a 24-hour clock, "hh" and "h" for that of a 12-hour one, "tt" for the
// AM/PM mark. The settings' own "hh" is the hour of a 24-hour clock unless
// the format has the mark, which a user of Windows would read as a 12-hour
// one. withLongTimeFormat takes either form to the same settings; quoted
// text stays as it is.
QString shownTimeFormat(const QString &format);
// A token of such a format the same way, as the format it belongs to reads it.
QString shownTimeToken(const QString &token, const QString &format);

// The environment variable that names the locale of the time formats, as the
// C library and Qt choose it: the first of LC_ALL, LC_TIME and LANG that is
// set and not empty. Both empty when none is (the C locale then).
struct EnvironmentLocale {
    QString variable;  // "LC_ALL", "LC_TIME" or "LANG"
    QString value;     // "sv_SE.UTF-8"

    friend bool operator==(const EnvironmentLocale &, const EnvironmentLocale &) = default;
};
EnvironmentLocale timeFormatsLocale(const QProcessEnvironment &environment);

// The variables timeFormatsLocale looks at, first the one that wins.
QStringList timeFormatsLocaleVariables();

}  // namespace platform
