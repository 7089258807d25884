/*
 * Pins the Swedish wording of a run as a person reads it: the line while it goes on, the line,
 * band and note at its end, and the hints on what to check after a refusal. The functions take
 * plain values (progress or outcome, the status to show, a locale) and return text, so a case
 * fills a struct and compares whole strings. Numbers follow the locale passed in, while the words
 * stay Swedish in the C locale too.
 */
#include "report/progress_text.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressText, ElapsedTime)
{
    // Time is cut, not rounded: 999 ms is still 0:00. Minutes get a leading zero only behind
    // hours: 725000 ms is 725 s, 12:05, while 3723000 ms is 3600 + 120 + 3 s, 1:02:03.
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
    // Taken from the locale, so the test does not hang on which kind of space Qt's data has
    // between the thousands.
    const QString group = swedish.groupSeparator();
    check::Progress p;
    // The running line shows this number, the table being read, and not the 2 that are done.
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
    // Shown to a tenth of a second, 4,2 s, with the decimal sign of the locale.
    done.elapsedMs = 4240;
    EXPECT_EQ(report::doneText(done, swedish),
              "Klar på 4,2 s: 10 tabeller, 2" + group + "000" + group + "000 rader, 12 felaktiga datum");
    // The end counts the tables read: 1, although tableCount is still 10. One takes the singular,
    // tabell, and zero the plural, rader.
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
    // The same reason as a sentence by itself, with a capital and a full stop, as the note after a
    // run shows it.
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
    // The same 4240 ms reads 4.2 s in the line for done and 0:04 in the line for stopped.
    outcome.elapsedMs = 4240;
    check::RunOutcome ruledOut = outcome;
    ruledOut.findingsRuledOut = true;
    check::RunOutcome failedInTable = outcome;
    failedInTable.status = Status::Failed;
    failedInTable.failedTable = QStringLiteral("ORDRAR");
    // shownAs decides the wording: one and the same outcome is shown here as done, stopped and
    // failed. As failed it names no table, since failedTable is empty. The rows hold references,
    // so the outcomes above must outlive the loop.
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

namespace {

// The band after a run: the outcome whole after a head that may be cut;
// joined they read as the end of the run elsewhere, less the long reason,
// which goes to the note.
TEST(ProgressText, TheBandEndsWithTheOutcomeAndTheNoteHasTheRest)
{
    using Status = check::RunOutcome::Status;
    check::RunOutcome found;
    found.tablesRead = 9;
    found.rows = 1234;
    found.findings = 12;
    found.elapsedMs = 4240;
    check::RunOutcome clean = found;
    clean.findings = 0;
    check::RunOutcome ruledOut = clean;
    ruledOut.findingsRuledOut = true;
    ruledOut.rows = 0;
    check::RunOutcome skipping = clean;
    skipping.skippedTables = {QStringLiteral("KASSA$LOGG")};
    // Its figures and failedTable stay unset, so the head is empty and the outcome names no table;
    // the advice is all in the note.
    check::RunOutcome refused;
    refused.status = Status::Failed;
    refused.refusal = db::Refusal::LoginRefused;
    const QString nothingToRead = report::nothingToReadText();
    const QString login = report::refusalHint(db::Refusal::LoginRefused, {});
    // head and outcome are joined with nothing added, so the blank or dot between them belongs to
    // head. With findings the cut falls inside the sentence, before "12 felaktiga datum"; with
    // none the outcome is a sentence of its own after "0 felaktiga datum · ".
    const struct {
        const char *name;
        const check::RunOutcome &outcome;
        QString head;
        QString outcomeText;
        QString note;
    } rows[] = {
        {"findings", found, "Klar på 4.2 s: 9 tabeller, 1234 rader, ", "12 felaktiga datum", ""},
        {"none found", clean, "Klar på 4.2 s: 9 tabeller, 1234 rader, 0 felaktiga datum · ",
         "Hittade inga felaktiga datum", ""},
        {"none could be", ruledOut, "Klar på 4.2 s: 9 tabeller, 0 felaktiga datum · ", "Hittade inga felaktiga datum",
         nothingToRead},
        {"tables left out", skipping, "Klar på 4.2 s: 9 tabeller, 1234 rader, 0 felaktiga datum · ",
         "Hittade inga felaktiga datum", "Tabeller med $ i namnet läses inte: KASSA$LOGG."},
        {"refused", refused, "", "Avbruten av ett fel", login},
    };
    for (const auto &row : rows) {
        const report::BandText band = report::endOfRunBand(row.outcome, row.outcome.status, QLocale::c());
        EXPECT_EQ(band.head, row.head) << row.name;
        EXPECT_EQ(band.outcome, row.outcomeText) << row.name;
        EXPECT_EQ(report::endOfRunNote(row.outcome, row.outcome.status, {}), row.note) << row.name;
    }
    // Where the reason does not stand in a line, the line reads as it does elsewhere.
    EXPECT_EQ(report::endOfRunBand(found, Status::Done, QLocale::c()).whole(),
              report::endOfRunText(found, Status::Done, QLocale::c()));
    // A refusal shown as stopped is no refusal to act on.
    EXPECT_EQ(report::endOfRunNote(refused, Status::Stopped, {}), "");
}

TEST(ProgressText, TablesLeftOutAreNamedTheFirstTenAndHowManyMore)
{
    EXPECT_EQ(report::skippedTablesText({}), "");
    EXPECT_EQ(report::skippedTablesText({"A$1", "B$2"}), "Tabeller med $ i namnet läses inte: A$1, B$2.");
    // Three over the limit: the first ten names are written out in order and the rest become a
    // count, 13 - 10 = 3.
    QStringList many;
    for (int i = 1; i <= 13; ++i)
        many << QStringLiteral("T$%1").arg(i);
    EXPECT_EQ(report::skippedTablesText(many),
              "Tabeller med $ i namnet läses inte: T$1, T$2, T$3, T$4, T$5, T$6, T$7, T$8, T$9, T$10 och 3 till.");
}

// What to check after each of the client's common refusals, with the
// settings named where they come from.
TEST(ProgressText, ARefusalSaysWhichSettingToCheck)
{
    // Left as constructed: no path is given, so a hint says just tovek.ini.
    report::SettingsOrigin window;
    report::SettingsOrigin commandLine;
    commandLine.settingsFile = QStringLiteral("/etc/tovek/tovek.ini");
    // Adds the environment variable to the login hint as a second place to look, beside the full
    // path of the settings file.
    commandLine.passwordFromEnvironment = true;
    report::SettingsOrigin option = commandLine;
    // With the database given as an option, the file hint points to --database and not to the
    // settings file, though settingsFile is still set. The hint for a file in use names no
    // setting, so the origin does not show in it.
    option.databaseOption = true;
    const struct {
        const char *name;
        db::Refusal refusal;
        const report::SettingsOrigin &origin;
        const char *hint;
    } rows[] = {
        {"none", db::Refusal::None, window, ""},
        {"login, window", db::Refusal::LoginRefused, window,
         "Databasen godtog inte inloggningen: kontrollera lösenordet för SYSDBA under [PASSWORD] i tovek.ini."},
        {"login, command line", db::Refusal::LoginRefused, commandLine,
         "Databasen godtog inte inloggningen: kontrollera lösenordet för SYSDBA under [PASSWORD] i "
         "/etc/tovek/tovek.ini eller i miljövariabeln ISC_PASSWORD."},
        {"file", db::Refusal::FileNotOpened, window,
         "Databasfilen kunde inte öppnas: kontrollera sökvägen i DatabaseName under [COMMON] i tovek.ini."},
        {"file named by the option", db::Refusal::FileNotOpened, option,
         "Databasfilen kunde inte öppnas: kontrollera sökvägen i --database."},
        {"server", db::Refusal::ServerNotReached, window,
         "Databasservern svarade inte: kontrollera serverns adress i DatabaseName under [COMMON] i tovek.ini "
         "(server:sökväg eller server/port:sökväg) och att servern är igång."},
        {"in use", db::Refusal::FileInUse, option,
         "Databasfilen är öppen i ett annat program, som läser den med en databasmotor av sin egen (till exempel "
         "ett annat av Tovek-programmen): stäng det programmet och försök igen."},
    };
    for (const auto &row : rows)
        EXPECT_EQ(report::refusalHint(row.refusal, row.origin), QString::fromUtf8(row.hint)) << row.name;
}

}  // namespace
