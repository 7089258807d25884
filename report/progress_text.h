#pragma once

#include "check/progress.h"
#include "check/run_outcome.h"
#include "report/refusal_hint.h"

#include <QLocale>
#include <QString>
#include <QStringList>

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

// The end of a run as the window's band shows it: a part that may be cut
// where the window is narrow, then the outcome, which stays whole: "Klar på
// 4,2 s: 10 tabeller, 2 000 000 rader, " and "12 felaktiga datum"; "Klar på
// 0,0 s: 10 tabeller, 0 felaktiga datum · " and the log's last line "Hittade
// inga felaktiga datum"; "Stoppad efter 0:42" or "Avbruten av ett fel i
// tabellen ORDRAR" alone. Why no row was read, where the formats ruled out
// every finding, is left to the note under the band (endOfRunNote).
struct BandText {
    QString head;
    QString outcome;
    QString whole() const { return head + outcome; }
};
BandText endOfRunBand(const check::RunOutcome &outcome, check::RunOutcome::Status status, const QLocale &locale);

// "Tabeller med $ i namnet läses inte: KASSA$LOGG." for the tables left out
// by rule, the first ten by name and how many more; empty for none.
QString skippedTablesText(const QStringList &tableNames);

// The sentences under the band after a run, where they have room: why no
// row was read, the tables left out by rule, and what to check where the
// client refused the attach. Empty where none applies.
QString endOfRunNote(const check::RunOutcome &outcome, check::RunOutcome::Status status, const SettingsOrigin &origin);

}  // namespace report
