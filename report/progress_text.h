#pragma once

#include <QLocale>
#include <QString>

namespace report {

// How far a run has come, as both front ends show it.
struct Progress {
    int table = 0;       // the table being read, counted from 1; 0 before the first
    int tableCount = 0;  // tables to read
    int tablesRead = 0;  // tables read to the end
    qint64 rows = 0;
    qint64 findings = 0;
    qint64 elapsedMs = 0;
    // The formats allow no finding, so no row had to be read.
    bool findingsRuledOut = false;
};

// "0:42", "12:05", "1:02:03".
QString elapsedText(qint64 ms);

// While the run attaches: "Ansluter till databasen …".
QString connectingText();

// During a run: "Tabell 3 av 10 · 1 234 567 rader · 12 felaktiga datum · 0:42",
// numbers in the locale's form.
QString runningText(const Progress &progress, const QLocale &locale);

// After a run: "Klar på 4,2 s: 10 tabeller, 2 000 000 rader, 12 felaktiga datum";
// where the formats ruled out every finding, the rows give way to why none was read.
QString doneText(const Progress &progress, const QLocale &locale);
// Why a run whose formats rule out every finding read no row, as a sentence.
QString nothingToReadText();
// "Stoppad efter 0:42".
QString stoppedText(qint64 elapsedMs);
// "Avbruten av ett fel i tabellen ORDRAR", or "Avbruten av ett fel" before any table.
QString failedText(const QString &tableName);

}  // namespace report
