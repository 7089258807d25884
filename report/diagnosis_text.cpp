/*
 * Turns a run's diagnosis into one paragraph of Swedish text. The sentences are gathered in a list
 * and joined by blanks at the end: one for each cause in the order the diagnosis holds them, then
 * what the standard formats would have given, then where the formats come from, and last the
 * settings copy, if one is named. The overload without an origin asks for the system's and goes
 * the same way.
 */
#include "report/diagnosis_text.h"

#include "platform/regional_formats.h"

#include <QDir>
#include <QStringList>

namespace report {

namespace {

// "1", "1 eller 2", "3, 4 eller 5".
QString lengthsText(const std::vector<int> &lengths)
{
    QStringList parts;
    for (const int length : lengths)
        parts << QString::number(length);
    // One length needs no "eller", and an empty list must not reach takeLast, which requires an
    // element.
    if (parts.size() <= 1)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" eller ") + last;
}

}  // namespace

QString diagnosisText(const check::Diagnosis &diagnosis, const FormatOrigin &origin, const QString &settingsCopy)
{
    if (diagnosis.findings == 0)
        return {};
    QStringList sentences;
    for (const check::Diagnosis::Cause &cause : diagnosis.causes) {
        // A time in the letters of the system's settings ("HH", not the settings' own "hh").
        const QString shownFormat = cause.timeFormat ? platform::shownTimeFormat(cause.format) : cause.format;
        // Fixed text is no format letter, so it is shown as it stands.
        const QString token =
            cause.timeFormat && !cause.fixedText ? platform::shownTimeToken(cause.token, cause.format) : cause.token;
        const QString format = QStringLiteral("%1 \"%2\"").arg(formatName(origin, cause.timeFormat), shownFormat);
        const QString part =
            cause.fixedText ? QStringLiteral("dess fasta text \"%1\"").arg(token) : QStringLiteral("\"%1\"").arg(token);
        // All five values go in by one arg call, which replaces in a single pass, so a "%1" inside
        // the user's format stays as typed. A date format "yy-MM-dd" whose "yy" makes 40 of 50
        // findings gives: Datumformatet "yy-MM-dd": "yy" ger 2 tecken (i 40 av 50 felaktiga
        // datum).
        sentences << QStringLiteral("%1: %2 ger %3 tecken (i %4 av %5 felaktiga datum).")
                         .arg(format, part, lengthsText(cause.lengths), QString::number(cause.findings),
                              QString::number(diagnosis.findings));
    }
    const QString standard =
        QStringLiteral("\"%1\" och \"%2\"")
            .arg(QLatin1String(check::kStandardDateFormat), QLatin1String(check::kStandardTimeFormat));
    if (diagnosis.standardFindings == 0)
        sentences << QStringLiteral("Med %1 hade inget av dem varit felaktigt.").arg(standard);
    else
        sentences << QStringLiteral("Med %1 hade %2 av dem ändå varit felaktiga.")
                         .arg(standard, QString::number(diagnosis.standardFindings));
    sentences << formatOriginText(origin);
    // Empty by default, so the overload below never adds this sentence.
    if (!settingsCopy.isEmpty())
        sentences << QStringLiteral(
                         "Inställningarna lästes ur %1, den kopia av tovek.ini som Windows har sparat åt "
                         "användaren och som Tovek-programmen läser i stället för filen bredvid programmet.")
                         .arg(QDir::toNativeSeparators(settingsCopy));
    return sentences.join(u' ');
}

QString diagnosisText(const check::Diagnosis &diagnosis)
{
    return diagnosisText(diagnosis, systemFormatOrigin());
}

}  // namespace report
