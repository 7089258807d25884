/*
 * Checks which text a failed run's error gets: a Swedish sentence when tableNameNotPlain is set,
 * otherwise the outcome's error unchanged.
 */
#include "report/run_error_text.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// The check's own error in Swedish, naming the table; any other error as
// the database or the system gave it.
TEST(RunErrorText, TheChecksOwnErrorInSwedishOthersAsGiven)
{
    check::RunOutcome notPlain;
    notPlain.status = check::RunOutcome::Status::Failed;
    notPlain.failedTable = QStringLiteral("Odd name");
    // The flag comes with an English error, none of whose wording but the table name may appear in
    // the expected sentence.
    notPlain.tableNameNotPlain = true;
    notPlain.error = QStringLiteral("table name not readable unquoted: Odd name");
    check::RunOutcome database;
    database.status = check::RunOutcome::Status::Failed;
    // A table is named here too, yet the bare error is expected: a failed table alone does not
    // bring on the Swedish sentence.
    database.failedTable = QStringLiteral("ORDRAR");
    database.error = QStringLiteral("I/O error during \"open\" operation for file \"x.fdb\"");
    const struct {
        const char *name;
        const check::RunOutcome &outcome;
        QString text;
    } rows[] = {
        {"table name", notPlain,
         QString::fromUtf8("Tabellen \"Odd name\" läses inte: namnet kan inte skrivas utan citattecken, och en sats "
                           "i SQL-dialekt 1 skulle då läsa en annan tabell")},
        {"database", database, "I/O error during \"open\" operation for file \"x.fdb\""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(report::runErrorText(row.outcome), row.text) << row.name;
}

}  // namespace
