/*
 * Builds the Swedish texts that tell how a run is going and how it ended. The outcome comes either
 * as one line or as a band of two parts, and both are put together from the same head and findings
 * count, so their wording stays alike. Counts are formatted by the caller's locale, while the
 * nouns are Swedish whatever that locale is. The closing note gathers whole sentences about the
 * run and leaves out those that do not apply.
 */
#include "report/progress_text.h"

#include "report/finding_lines.h"

namespace report {

namespace {

// One thing, many things: Swedish puts the plural on the noun.
QString counted(const QLocale &locale, qint64 count, const char *one, const char *many)
{
    // Only exactly one takes the singular; zero goes with the plural, as in "0 rader".
    return locale.toString(count) + u' ' + QString::fromUtf8(count == 1 ? one : many);
}

}  // namespace

// Milliseconds are cut off, not rounded, so 59999 ms still reads 0:59. Minutes are padded to two
// digits only when hours stand before them: 65000 ms gives 1:05 and 3725000 ms gives 1:02:05.
QString elapsedText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString mmss =
        QStringLiteral("%1:%2")
            .arg(hours > 0 ? QStringLiteral("%1").arg(minutes, 2, 10, QChar(u'0')) : QString::number(minutes))
            .arg(seconds % 60, 2, 10, QChar(u'0'));
    return hours > 0 ? QString::number(hours) + u':' + mmss : mmss;
}

QString connectingText()
{
    return QStringLiteral("Ansluter till databasen …");
}

QString stopWaitingText()
{
    return QStringLiteral("Stoppar – väntar på svar från databasservern …");
}

QString runningText(const check::Progress &p, const QLocale &locale)
{
    const QString separator = QStringLiteral(" · ");
    return QStringLiteral("Tabell %1 av %2").arg(locale.toString(p.table), locale.toString(p.tableCount)) + separator +
           counted(locale, p.rows, "rad", "rader") + separator +
           counted(locale, p.findings, "felaktigt datum", "felaktiga datum") + separator + elapsedText(p.elapsedMs);
}

namespace {

// The reason without its closing period, to stand in a line.
QString nothingToReadReason()
{
    return QStringLiteral(
        "med de här datum- och tidsformaten kan inget datum få fel längd, så inga rader behövde "
        "läsas");
}

// "Klar på 4,2 s: 10 tabeller, 2 000 000 rader, ", the findings to follow.
// "0 rader" alone reads as if nothing was checked: where the formats ruled
// out every finding, the rows give way to the reason after the findings.
QString doneHead(const check::Progress &p, const QLocale &locale)
{
    const QString seconds = locale.toString(double(p.elapsedMs) / 1000.0, 'f', 1);
    const QString head = QStringLiteral("Klar på %1 s: ").arg(seconds) +
                         counted(locale, p.tablesRead, "tabell", "tabeller") + QStringLiteral(", ");
    if (p.findingsRuledOut)
        return head;
    return head + counted(locale, p.rows, "rad", "rader") + QStringLiteral(", ");
}

QString findingsText(const QLocale &locale, qint64 findings)
{
    return counted(locale, findings, "felaktigt datum", "felaktiga datum");
}

// Lets a finished run go through the same text functions as a running one. The table member keeps
// its default, which does no harm because the texts for a finished run count tablesRead instead.
check::Progress progressOf(const check::RunOutcome &outcome)
{
    return {.tableCount = outcome.tableCount,
            .tablesRead = outcome.tablesRead,
            .rows = outcome.rows,
            .findings = outcome.findings,
            .elapsedMs = outcome.elapsedMs,
            .findingsRuledOut = outcome.findingsRuledOut};
}

}  // namespace

QString doneText(const check::Progress &p, const QLocale &locale)
{
    const QString text = doneHead(p, locale) + findingsText(locale, p.findings);
    return p.findingsRuledOut ? text + QStringLiteral(": ") + nothingToReadReason() : text;
}

// The shared reason starts in lower case because doneText() sets it after a colon. Here it stands
// alone, so it gets a capital and a period.
QString nothingToReadText()
{
    QString text = nothingToReadReason();
    text[0] = text[0].toUpper();
    return text + u'.';
}

QString stoppedText(qint64 elapsedMs)
{
    return QStringLiteral("Stoppad efter ") + elapsedText(elapsedMs);
}

QString failedText(const QString &tableName)
{
    if (tableName.isEmpty())
        return QStringLiteral("Avbruten av ett fel");
    return QStringLiteral("Avbruten av ett fel i tabellen ") + tableName;
}

QString endOfRunText(const check::RunOutcome &outcome, check::RunOutcome::Status status, const QLocale &locale)
{
    switch (status) {
    case check::RunOutcome::Status::Done: return doneText(progressOf(outcome), locale);
    case check::RunOutcome::Status::Stopped: return stoppedText(outcome.elapsedMs);
    case check::RunOutcome::Status::Failed: break;
    }
    // Failed leaves the switch to end up here, as would a value that is none of the enumerators.
    return failedText(outcome.failedTable);
}

BandText endOfRunBand(const check::RunOutcome &outcome, check::RunOutcome::Status status, const QLocale &locale)
{
    // A stopped or failed run has no head to set apart, so the first part stays empty and the
    // whole text goes in the second.
    if (status != check::RunOutcome::Status::Done)
        return {{}, endOfRunText(outcome, status, locale)};
    const check::Progress progress = progressOf(outcome);
    const QString head = doneHead(progress, locale);
    const QString findings = findingsText(locale, progress.findings);
    // A run that found nothing ends the log with a line that says so; it is
    // what the user came for.
    const QStringList closing = closingLines(outcome);
    // With no findings, the count moves to the first part and the log's last closing line takes
    // the second. If there are fewer than two closing lines, the count stays in the second part.
    if (outcome.findings == 0 && closing.size() > 1)
        return {head + findings + QStringLiteral(" · "), closing.constLast()};
    return {head, findings};
}

QString skippedTablesText(const QStringList &tableNames)
{
    constexpr qsizetype kNamed = 10;
    if (tableNames.isEmpty())
        return {};
    QString names = tableNames.mid(0, kNamed).join(QStringLiteral(", "));
    // Twelve tables are shown as the first ten names followed by " och 2 till", which keeps the
    // sentence short however many were skipped.
    if (tableNames.size() > kNamed)
        names += QStringLiteral(" och %1 till").arg(tableNames.size() - kNamed);
    return QStringLiteral("Tabeller med $ i namnet läses inte: %1.").arg(names);
}

QString endOfRunNote(const check::RunOutcome &outcome, check::RunOutcome::Status status, const SettingsOrigin &origin)
{
    QStringList sentences;
    if (status == check::RunOutcome::Status::Done && outcome.findingsRuledOut)
        sentences << nothingToReadText();
    sentences << skippedTablesText(outcome.skippedTables);
    if (status == check::RunOutcome::Status::Failed)
        sentences << refusalHint(outcome.refusal, origin);
    // The sentence on skipped tables is empty when there are none, and a hint may be empty too.
    // They are removed before the join, which would otherwise leave stray spaces; an empty string
    // compares equal to a null one, so both kinds go.
    sentences.removeAll(QString());
    return sentences.join(u' ');
}

}  // namespace report
