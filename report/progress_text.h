#pragma once

#include "check/progress.h"
#include "check/run_outcome.h"

#include <QLocale>
#include <QString>

namespace report {

// "0:42", "12:05", "1:02:03".
QString elapsedText(qint64 ms);

// While the run attaches: "Ansluter till databasen …".
QString connectingText();

// While a stop waits on a client call that cannot be interrupted (a client
// without fb_cancel_operation), until the database server answers:
// "Stoppar – väntar på svar från databasservern …".
QString stopWaitingText();

// During a run: "Tabell 3 av 10 · 1 234 567 rader · 12 felaktiga datum · 0:42",
// numbers in the locale's form.
QString runningText(const check::Progress &progress, const QLocale &locale);

// After a run: "Klar på 4,2 s: 10 tabeller, 2 000 000 rader, 12 felaktiga datum";
// where the formats ruled out every finding, the rows give way to why none was read.
QString doneText(const check::Progress &progress, const QLocale &locale);
// Why a run whose formats rule out every finding read no row, as a sentence.
QString nothingToReadText();
// "Stoppad efter 0:42".
QString stoppedText(qint64 elapsedMs);
// "Avbruten av ett fel i tabellen ORDRAR", or "Avbruten av ett fel" before any table.
QString failedText(const QString &tableName);

// The text that tells how a run ended, as the run's outcome shows it under
// status: "Klar på 4,2 s: …", "Stoppad efter 0:42" or "Avbruten av ett fel
// i tabellen …". A front end may show a run otherwise than the job ended it
// (a command line whose output failed shows a stopped run as failed).
QString endOfRunText(const check::RunOutcome &outcome, check::RunOutcome::Status status, const QLocale &locale);

}  // namespace report
