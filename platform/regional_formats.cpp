/*
 * Translates date and time patterns between the letters of regional settings, QLocale and the
 * settings' own formats. On the way in, a pattern is rewritten by localePattern and then merged
 * into a FormatSettings taken by value, so the caller gets a changed copy. On the way out,
 * shownTime rewrites a format or a token of it in one pass, with the hour letters chosen by
 * whether the whole format has an AM/PM mark. The locale lookup at the end is separate: it reads
 * the given environment and keeps no state.
 */
#include "platform/regional_formats.h"

#include <QProcessEnvironment>

#include <utility>

namespace platform {

// Windows' letters and QLocale's differ where Windows counts the letters of
// a year, writes the era and marks AM/PM; quotes and the other letters read
// alike.
QString localePattern(const QString &format)
{
    QString result;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            ++i;
            QString text;
            if (i < format.size() && format.at(i) == u'\'') {
                text = QStringLiteral("'");  // "''" outside quotes: one apostrophe
                ++i;
            } else {
                // Without a closing quote, the rest of the format counts as quoted text.
                while (i < format.size()) {
                    if (format.at(i) != u'\'') {
                        text += format.at(i++);
                    } else if (i + 1 < format.size() && format.at(i + 1) == u'\'') {
                        text += u'\'';
                        i += 2;
                    } else {
                        ++i;  // the closing quote
                        break;
                    }
                }
            }
            result += text == QLatin1String("'") ? QStringLiteral("''") : u'\'' + text + u'\'';
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        switch (c.unicode()) {
        case u'y':
            // Three y are taken as two and then one: "yyy" gives "yy" and, on the next round,
            // another "yy", together "yyyy". Six are taken as five and one, giving "yyyy" and
            // "yy".
            run = run > 5 ? 5 : run == 3 ? 2 : run;
            result += run == 1 ? QStringLiteral("yy") : run == 5 ? QStringLiteral("yyyy") : QString(run, u'y');
            break;
        case u'g':
            run = qMin<qsizetype>(run, 2);
            if (run == 1)
                result += u'g';
            break;
        case u't':
            run = qMin<qsizetype>(run, 2);
            result += QStringLiteral("AP");
            break;
        default: result += QString(run, c); break;
        }
        // Advances by the shortened run, not the counted one, so letters beyond the limit start a
        // run of their own.
        i += run;
    }
    return result;
}

FormatSettings withShortDateFormat(FormatSettings settings, const QString &format)
{
    settings.shortDateFormat = localePattern(format);
    // Read from the converted format, so the line above must come first.
    settings.dateSeparator = dateSeparatorOf(settings.shortDateFormat);
    return settings;
}

FormatSettings withLongTimeFormat(FormatSettings settings, const QString &format)
{
    const ClockPattern clock = analyseTimePattern(localePattern(format));
    if (!clock.hourFound)
        return settings;
    settings.longTimeFormat = longTimeFormatFor(clock);
    if (!clock.separator.isNull() && clock.separator != u':')
        settings.timeSeparator = clock.separator;
    return settings;
}

FormatSettings withRegionalFormats(FormatSettings settings, const QString &shortDate, const QString &longTime)
{
    if (!shortDate.isEmpty())
        settings = withShortDateFormat(std::move(settings), shortDate);
    if (!longTime.isEmpty())
        settings = withLongTimeFormat(std::move(settings), longTime);
    return settings;
}

namespace {

const QString kAmPm = QStringLiteral("AMPM");

// The letters one by one, the mark as a word; quoted text as it is.
QString shownTime(const QString &token, bool twelveHour)
{
    QString shown;
    shown.reserve(token.size());
    QChar quote;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const QChar c = token.at(i);
        // Only the character that opened the quote closes it; the other kind inside is plain text.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            shown += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            shown += c;
        } else if (QStringView(token).mid(i).startsWith(kAmPm, Qt::CaseInsensitive)) {
            shown += QStringLiteral("tt");
            // The loop's own step adds the last one: four letters matched, three skipped here.
            i += kAmPm.size() - 1;
        } else if ((c == u'h' || c == u'H') && !twelveHour) {
            shown += u'H';
        } else if (c == u'H') {
            shown += u'h';
        } else {
            shown += c;
        }
    }
    return shown;
}

bool hasAmPmMark(const QString &format)
{
    return format.contains(kAmPm, Qt::CaseInsensitive);
}

}  // namespace

QString shownTimeFormat(const QString &format)
{
    return shownTime(format, hasAmPmMark(format));
}

// A token such as "hh" cannot tell which clock it belongs to: from "hh:mm:ss" it becomes "HH",
// from "hh:mm:ss AMPM" it stays "hh".
QString shownTimeToken(const QString &token, const QString &format)
{
    return shownTime(token, hasAmPmMark(format));
}

QStringList timeFormatsLocaleVariables()
{
    return {QStringLiteral("LC_ALL"), QStringLiteral("LC_TIME"), QStringLiteral("LANG")};
}

EnvironmentLocale timeFormatsLocale(const QProcessEnvironment &environment)
{
    for (const QString &variable : timeFormatsLocaleVariables()) {
        const QString value = environment.value(variable);
        // An unset variable reads as empty too, so both cases fall through to the next name.
        if (!value.isEmpty())
            return {variable, value};
    }
    return {};
}

}  // namespace platform
