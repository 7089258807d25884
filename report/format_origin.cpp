/*
 * Puts into words where a run's date and time formats come from. What was typed in the window goes
 * before the command line, and that before the system's own formats, which come from named
 * settings, from an environment variable or, where no variable gave one, from the C locale. The
 * functions that make text work only from the FormatOrigin they are given; systemFormatOrigin is
 * the one that asks the system, so a caller can describe the formats as they were when the run
 * began.
 */
#include "report/format_origin.h"

#include <QStringList>

namespace report {

namespace {

using Kind = platform::RegionalFormatsSource::Kind;

// Here and below, timeFormat true means the long time format and false the short date format.
bool onCommandLine(const FormatOrigin &origin, bool timeFormat)
{
    return timeFormat ? origin.timeOnCommandLine : origin.dateOnCommandLine;
}

QString option(bool timeFormat)
{
    return timeFormat ? QStringLiteral("--time-format") : QStringLiteral("--date-format");
}

// "LC_ALL, LC_TIME eller LANG".
QString eitherOf(const QStringList &names)
{
    // As takeLast needs an element, an empty list ends here and gives empty text.
    if (names.size() <= 1)
        return names.join(QString());
    QStringList first = names;
    const QString last = first.takeLast();
    return first.join(QStringLiteral(", ")) + QStringLiteral(" eller ") + last;
}

// What follows "Formaten" or "tidsformatet" when they are the system's:
// "är Kort datum och Lång tid i Windows regionsinställningar", "kommer från
// miljövariabeln LANG (sv_SE.UTF-8)". settingNames names the settings
// meant, for the settings the system names.
QString systemPredicate(const platform::RegionalFormatsSource &system, const QString &settingNames)
{
    if (system.kind == Kind::NamedSettings)
        return QStringLiteral("är %1 i %2").arg(settingNames, system.settingsPlace);
    if (!system.variable.isEmpty())
        return QStringLiteral("kommer från miljövariabeln %1 (%2)").arg(system.variable, system.value);
    // The "eller" from eitherOf completes "varken": LC_ALL, LC_TIME and LANG give "varken LC_ALL,
    // LC_TIME eller LANG är satt".
    return QStringLiteral("är C-lokalens, eftersom varken %1 är satt").arg(eitherOf(system.variables));
}

}  // namespace

FormatOrigin systemFormatOrigin()
{
    FormatOrigin origin;
    origin.system = platform::regionalFormatsSource();
    return origin;
}

QString formatName(const FormatOrigin &origin, bool timeFormat)
{
    // The setting's name fits only a format that was read from that setting. One given for the run
    // gets the general word, or the text would point the user to a setting that may hold something
    // else.
    if (!origin.bothInWindow && !onCommandLine(origin, timeFormat) && origin.system.kind == Kind::NamedSettings)
        return timeFormat ? origin.system.longTimeName : origin.system.shortDateName;
    return timeFormat ? QStringLiteral("Tidsformatet") : QStringLiteral("Datumformatet");
}

QString formatOriginText(const FormatOrigin &origin)
{
    if (origin.bothInWindow)
        return QStringLiteral("Formaten angavs i fönstret (Prova med andra format), inte i systemets inställningar.");
    if (origin.dateOnCommandLine && origin.timeOnCommandLine)
        return QStringLiteral(
            "Formaten angavs på kommandoraden (--date-format, --time-format), inte i systemets "
            "inställningar.");
    // The joined names are used only where the system names its settings; for a variable or the C
    // locale, systemPredicate ignores them.
    if (!origin.dateOnCommandLine && !origin.timeOnCommandLine)
        return QStringLiteral("Formaten %1.")
            .arg(systemPredicate(
                origin.system,
                QStringLiteral("%1 och %2").arg(origin.system.shortDateName, origin.system.longTimeName)));
    // Exactly one format was given here, so the other is the system's, and systemName is that
    // other one's setting. With --time-format alone and named settings, the text is "Tidsformatet
    // angavs på kommandoraden (--time-format); datumformatet är Kort datum i ...".
    const bool timeGiven = origin.timeOnCommandLine;
    const QString systemName = timeGiven ? origin.system.shortDateName : origin.system.longTimeName;
    return QStringLiteral("%1 angavs på kommandoraden (%2); %3 %4.")
        .arg(timeGiven ? QStringLiteral("Tidsformatet") : QStringLiteral("Datumformatet"), option(timeGiven),
             timeGiven ? QStringLiteral("datumformatet") : QStringLiteral("tidsformatet"),
             systemPredicate(origin.system, systemName));
}

// Tests the sources in the same order as formatOriginText, so the summary and the sentence name
// the same origin. Keep the two in step when a source is added.
QString formatSource(const FormatOrigin &origin, bool timeFormat)
{
    if (origin.bothInWindow)
        return QStringLiteral("Prova med andra format");
    if (onCommandLine(origin, timeFormat))
        return option(timeFormat);
    if (origin.system.kind == Kind::NamedSettings)
        return timeFormat ? origin.system.longTimeName : origin.system.shortDateName;
    if (!origin.system.variable.isEmpty())
        return origin.system.variable + u'=' + origin.system.value;
    return QStringLiteral("C");
}

}  // namespace report
