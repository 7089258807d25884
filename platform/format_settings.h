#pragma once

#include <QChar>
#include <QString>

#include <array>

class QLocale;

namespace platform {

// The regional formats the program formats dates, times and numbers with.
// Mirrors the global format variables of the suite's original platform, so the
// date check can be fed either the user's settings or a fixed set in tests.
struct FormatSettings {
    QString shortDateFormat;
    // Built from the regional clock: "hh" or "h", then ":mm:ss", with
    // " AMPM" appended or "AMPM " prepended on a 12-hour clock.
    QString longTimeFormat;
    QChar dateSeparator = u'-';
    QChar timeSeparator = u':';
    QString timeAmString;
    QString timePmString;
    std::array<QString, 12> shortMonthNames;  // [0] = January
    std::array<QString, 12> longMonthNames;
    std::array<QString, 7> shortDayNames;  // [0] = Sunday
    std::array<QString, 7> longDayNames;
    QChar decimalSeparator = u'.';

    friend bool operator==(const FormatSettings &, const FormatSettings &) = default;
};

// What a regional time pattern (QLocale's format letters) says about the clock.
struct ClockPattern {
    bool hourFound = false;
    bool leadingZeroHour = false;
    bool twelveHour = false;  // the pattern shows an AM/PM mark
    bool markBeforeHour = false;
    QChar separator;  // null when the pattern shows none
};
ClockPattern analyseTimePattern(QStringView pattern);
// The long time format the settings have for a clock: "hh" or "h", then
// ":mm:ss", with the AM/PM mark where the clock shows one.
QString longTimeFormatFor(const ClockPattern &clock);

// The first separator of a regional date pattern, '/' when it shows none.
QChar dateSeparatorOf(QStringView pattern);

// What the settings are built from: a locale's patterns, in QLocale's format
// letters, and its names, as QLocale gives them.
struct LocalePatterns {
    QString shortDate;
    QString longTime;
    QString shortTime;
    QString amText;
    QString pmText;
    std::array<QString, 12> shortMonthNames;  // [0] = January
    std::array<QString, 12> longMonthNames;
    std::array<QString, 7> shortDayNames;  // [0] = Sunday
    std::array<QString, 7> longDayNames;
    QString decimalPoint;

    friend bool operator==(const LocalePatterns &, const LocalePatterns &) = default;
};
LocalePatterns localePatterns(const QLocale &locale);

// Builds the settings from a locale's patterns (see format_settings.cpp for how
// each entry is derived).
FormatSettings formatSettingsFromPatterns(const LocalePatterns &patterns);

// The process-wide settings, safe to use from any thread. They start as the
// user's regional settings (userLocalePatterns() in regional_settings.h);
// start-up fixes the decimal separator.
FormatSettings currentFormatSettings();
void setCurrentFormatSettings(const FormatSettings &settings);
// Fixes the separator for the rest of the process: a reload keeps it.
void setDecimalSeparator(QChar separator);
// The separator numbers with a fraction are written with; cheap to call.
QChar decimalSeparator();

// Reads the user's regional settings again (userLocalePatterns()), as when the
// system announces a change of them; a separator fixed by setDecimalSeparator stays.
void reloadFormatSettings();

}  // namespace platform
