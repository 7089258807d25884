#include "report/progress_text.h"

namespace report {

namespace {

// One thing, many things: Swedish puts the plural on the noun.
QString counted(const QLocale &locale, qint64 count, const char *one, const char *many)
{
    return locale.toString(count) + u' ' + QString::fromUtf8(count == 1 ? one : many);
}

}  // namespace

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

}  // namespace

QString doneText(const check::Progress &p, const QLocale &locale)
{
    const QString seconds = locale.toString(double(p.elapsedMs) / 1000.0, 'f', 1);
    const QString head = QStringLiteral("Klar på %1 s: ").arg(seconds) +
                         counted(locale, p.tablesRead, "tabell", "tabeller") + QStringLiteral(", ");
    const QString findings = counted(locale, p.findings, "felaktigt datum", "felaktiga datum");
    // "0 rader" alone reads as if nothing was checked.
    if (p.findingsRuledOut)
        return head + findings + QStringLiteral(": ") + nothingToReadReason();
    return head + counted(locale, p.rows, "rad", "rader") + QStringLiteral(", ") + findings;
}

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
    case check::RunOutcome::Status::Done:
        return doneText({.tableCount = outcome.tableCount,
                         .tablesRead = outcome.tablesRead,
                         .rows = outcome.rows,
                         .findings = outcome.findings,
                         .elapsedMs = outcome.elapsedMs,
                         .findingsRuledOut = outcome.findingsRuledOut},
                        locale);
    case check::RunOutcome::Status::Stopped: return stoppedText(outcome.elapsedMs);
    case check::RunOutcome::Status::Failed: break;
    }
    return failedText(outcome.failedTable);
}

}  // namespace report
