#include "platform/format_settings.h"

#include "platform/regional_settings.h"

#include <QLocale>

#include <atomic>
#include <mutex>

// How the settings come from a locale:
// - shortDateFormat is the locale's short date pattern as it is; QLocale's
//   letters (d, M, y, quotes) read the same in the date-time writer.
// - longTimeFormat is not the locale's pattern but rebuilt from what its clock
//   shows (leading zero of the hour, 12-hour clock, place of the AM/PM mark),
//   so that only the tokens the date-time writer knows appear in it. QLocale's
//   long time pattern carries extras such as the time zone ("t") and local
//   words ("시", 'h'); the short pattern is used when the long shows no hour.
// - The separators are the characters the patterns put between their fields.

namespace platform {
namespace {

constexpr QChar kDefaultDateSeparator = u'/';
constexpr QChar kDefaultTimeSeparator = u':';

// Invisible direction marks (as in Arabic patterns) sit next to the real
// separator and are not separators themselves.
bool isInvisible(QChar c)
{
    return c.category() == QChar::Other_Format;
}

// Index just after a quoted text that starts at `open`. An unclosed quote
// runs to the end, as QLocale reads it.
qsizetype skipQuoted(QStringView pattern, qsizetype open)
{
    qsizetype i = open + 1;
    while (i < pattern.size()) {
        if (pattern[i] == u'\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                i += 2;  // an apostrophe written twice is one apostrophe
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

// A time separator is punctuation between the hour and the minute. A letter
// (a word such as "시"), a blank or a quoted word ("HH 'h' mm") is not one;
// such patterns leave the choice to the short pattern or the default.
bool isTimeSeparator(QChar c)
{
    return !c.isLetterOrNumber() && !c.isSpace() && c != u'\'' && !isInvisible(c);
}

}  // namespace

QString longTimeFormatFor(const ClockPattern &clock)
{
    QString format = clock.leadingZeroHour ? QStringLiteral("hh:mm:ss") : QStringLiteral("h:mm:ss");
    if (!clock.twelveHour)
        return format;
    return clock.markBeforeHour ? QStringLiteral("AMPM ") + format : format + QStringLiteral(" AMPM");
}

ClockPattern analyseTimePattern(QStringView pattern)
{
    ClockPattern clock;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            i = skipQuoted(pattern, i);
            continue;
        }
        if (c == u'a' || c == u'A') {
            if (!clock.twelveHour)
                clock.markBeforeHour = !clock.hourFound;
            clock.twelveHour = true;
        } else if ((c == u'h' || c == u'H') && !clock.hourFound) {
            qsizetype end = i;
            while (end < pattern.size() && pattern[end] == c)
                ++end;
            clock.hourFound = true;
            clock.leadingZeroHour = end - i >= 2;
            if (end < pattern.size() && isTimeSeparator(pattern[end]))
                clock.separator = pattern[end];
            i = end;
            continue;
        }
        ++i;
    }
    return clock;
}

QChar dateSeparatorOf(QStringView pattern)
{
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            i = skipQuoted(pattern, i);
            continue;
        }
        if (!c.isLetter() && !isInvisible(c))
            return c;
        ++i;
    }
    return kDefaultDateSeparator;
}

LocalePatterns localePatterns(const QLocale &locale)
{
    LocalePatterns patterns;
    patterns.shortDate = locale.dateFormat(QLocale::ShortFormat);
    patterns.longTime = locale.timeFormat(QLocale::LongFormat);
    patterns.shortTime = locale.timeFormat(QLocale::ShortFormat);
    patterns.amText = locale.amText();
    patterns.pmText = locale.pmText();
    for (int month = 1; month <= 12; ++month) {
        patterns.shortMonthNames[month - 1] = locale.monthName(month, QLocale::ShortFormat);
        patterns.longMonthNames[month - 1] = locale.monthName(month, QLocale::LongFormat);
    }
    // QLocale counts Monday as 1 and Sunday as 7; the arrays start on Sunday.
    for (int day = 0; day < 7; ++day) {
        const int qtDay = day == 0 ? 7 : day;
        patterns.shortDayNames[day] = locale.dayName(qtDay, QLocale::ShortFormat);
        patterns.longDayNames[day] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    patterns.decimalPoint = locale.decimalPoint();
    return patterns;
}

FormatSettings formatSettingsFromPatterns(const LocalePatterns &patterns)
{
    FormatSettings settings;
    settings.shortDateFormat = patterns.shortDate;
    settings.dateSeparator = dateSeparatorOf(settings.shortDateFormat);

    ClockPattern clock = analyseTimePattern(patterns.longTime);
    const ClockPattern shortClock = analyseTimePattern(patterns.shortTime);
    if (!clock.hourFound)
        clock = shortClock;
    if (!clock.hourFound)
        clock.leadingZeroHour = true;  // no clock to follow: the ISO form
    settings.longTimeFormat = longTimeFormatFor(clock);
    if (!clock.separator.isNull())
        settings.timeSeparator = clock.separator;
    else if (!shortClock.separator.isNull())
        settings.timeSeparator = shortClock.separator;
    else
        settings.timeSeparator = kDefaultTimeSeparator;

    settings.timeAmString = patterns.amText;
    settings.timePmString = patterns.pmText;
    settings.shortMonthNames = patterns.shortMonthNames;
    settings.longMonthNames = patterns.longMonthNames;
    settings.shortDayNames = patterns.shortDayNames;
    settings.longDayNames = patterns.longDayNames;
    if (!patterns.decimalPoint.isEmpty())
        settings.decimalSeparator = patterns.decimalPoint.front();
    return settings;
}

namespace {

// The process-wide settings are read by the check's worker thread and
// changed by the window's thread, so every access takes the lock and
// readers get a copy. The decimal separator is read for every key value
// written and lives apart, in an atomic.
struct CurrentSettings {
    std::mutex mutex;
    FormatSettings settings = formatSettingsFromPatterns(userLocalePatterns());
    bool separatorFixed = false;
    std::atomic<char16_t> decimalSeparator{settings.decimalSeparator.unicode()};
};

// Created on first use and never destroyed: a plain pointer has no destructor
// that could run while another thread still reads the settings at exit.
CurrentSettings &current()
{
    static CurrentSettings *const value = new CurrentSettings;
    return *value;
}

}  // namespace

FormatSettings currentFormatSettings()
{
    CurrentSettings &c = current();
    std::lock_guard lock(c.mutex);
    return c.settings;
}

QChar decimalSeparator()
{
    return QChar(current().decimalSeparator.load(std::memory_order_relaxed));
}

void setCurrentFormatSettings(const FormatSettings &settings)
{
    CurrentSettings &c = current();
    std::lock_guard lock(c.mutex);
    c.settings = settings;
    c.decimalSeparator.store(settings.decimalSeparator.unicode(), std::memory_order_relaxed);
}

void setDecimalSeparator(QChar separator)
{
    CurrentSettings &c = current();
    std::lock_guard lock(c.mutex);
    c.settings.decimalSeparator = separator;
    c.separatorFixed = true;
    c.decimalSeparator.store(separator.unicode(), std::memory_order_relaxed);
}

// Whether the user's patterns can have changed since the start is the
// system's business (regional_settings_*.cpp). A decimal separator that
// start-up fixed stays: key values must not change their form in the
// middle of a program's life.
void reloadFormatSettings()
{
    FormatSettings reloaded = formatSettingsFromPatterns(userLocalePatterns());
    CurrentSettings &c = current();
    std::lock_guard lock(c.mutex);
    if (c.separatorFixed)
        reloaded.decimalSeparator = c.settings.decimalSeparator;
    c.settings = std::move(reloaded);
    c.decimalSeparator.store(c.settings.decimalSeparator.unicode(), std::memory_order_relaxed);
}

}  // namespace platform
