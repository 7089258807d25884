#include "report/progress_text.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressText, ElapsedTime)
{
    const std::pair<qint64, QString> rows[] = {
        {0, "0:00"},       {999, "0:00"},        {42000, "0:42"},        {60000, "1:00"},
        {725000, "12:05"}, {3723000, "1:02:03"}, {36000000, "10:00:00"},
    };
    for (const auto &[ms, text] : rows)
        EXPECT_EQ(report::elapsedText(ms), text) << ms;
}

TEST(ProgressText, NumbersInTheLocalesFormAndSwedishWords)
{
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    const QString group = swedish.groupSeparator();
    check::Progress p;
    p.table = 3;
    p.tableCount = 10;
    p.tablesRead = 2;
    p.rows = 1234567;
    p.findings = 12;
    p.elapsedMs = 42000;
    EXPECT_EQ(report::runningText(p, swedish),
              "Tabell 3 av 10 · 1" + group + "234" + group + "567 rader · 12 felaktiga datum · 0:42");
    p.rows = 1;
    p.findings = 1;
    EXPECT_EQ(report::runningText(p, QLocale::c()), "Tabell 3 av 10 · 1 rad · 1 felaktigt datum · 0:42");

    check::Progress done;
    done.tableCount = 10;
    done.tablesRead = 10;
    done.rows = 2000000;
    done.findings = 12;
    done.elapsedMs = 4240;
    EXPECT_EQ(report::doneText(done, swedish),
              "Klar på 4,2 s: 10 tabeller, 2" + group + "000" + group + "000 rader, 12 felaktiga datum");
    done.tablesRead = 1;
    done.rows = 0;
    done.findings = 0;
    EXPECT_EQ(report::doneText(done, QLocale::c()), "Klar på 4.2 s: 1 tabell, 0 rader, 0 felaktiga datum");
    // Where the formats rule out every finding, "0 rader" would read as nothing checked.
    done.tablesRead = 6;
    done.elapsedMs = 20;
    done.findingsRuledOut = true;
    EXPECT_EQ(report::doneText(done, swedish),
              "Klar på 0,0 s: 6 tabeller, 0 felaktiga datum: med de här datum- och tidsformaten kan inget datum "
              "få fel längd, så inga rader behövde läsas");
    EXPECT_EQ(report::nothingToReadText(),
              "Med de här datum- och tidsformaten kan inget datum få fel längd, så inga rader behövde läsas.");

    EXPECT_EQ(report::stoppedText(42000), "Stoppad efter 0:42");
    EXPECT_EQ(report::failedText("ORDRAR"), "Avbruten av ett fel i tabellen ORDRAR");
    EXPECT_EQ(report::failedText(""), "Avbruten av ett fel");
}

// The end of a run as its outcome gives it, under the status a front end
// shows it with: the figures of the outcome, the table it failed in.
TEST(ProgressText, EndOfRunFromTheOutcome)
{
    using Status = check::RunOutcome::Status;
    // What the end shows of them: the tables read, not the tables to read.
    check::RunOutcome outcome;
    outcome.tablesRead = 9;
    outcome.rows = 1234;
    outcome.findings = 12;
    outcome.elapsedMs = 4240;
    check::RunOutcome ruledOut = outcome;
    ruledOut.findingsRuledOut = true;
    check::RunOutcome failedInTable = outcome;
    failedInTable.status = Status::Failed;
    failedInTable.failedTable = QStringLiteral("ORDRAR");
    const struct {
        const char *name;
        const check::RunOutcome &outcome;
        Status shownAs;
        QString text;
    } rows[] = {
        {"done", outcome, Status::Done, "Klar på 4.2 s: 9 tabeller, 1234 rader, 12 felaktiga datum"},
        {"done, formats rule out every finding", ruledOut, Status::Done,
         "Klar på 4.2 s: 9 tabeller, 12 felaktiga datum: med de här datum- och tidsformaten kan inget datum få fel "
         "längd, så inga rader behövde läsas"},
        {"stopped", outcome, Status::Stopped, "Stoppad efter 0:04"},
        {"failed in a table", failedInTable, Status::Failed, "Avbruten av ett fel i tabellen ORDRAR"},
        {"done, shown as failed", outcome, Status::Failed, "Avbruten av ett fel"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(report::endOfRunText(row.outcome, row.shownAs, QLocale::c()), row.text) << row.name;
}

}  // namespace
