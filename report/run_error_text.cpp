/*
 * Gives a table name that needs quotes its own sentence, built around failedTable; other errors
 * pass through as the outcome holds them.
 */
#include "report/run_error_text.h"

namespace report {

QString runErrorText(const check::RunOutcome &outcome)
{
    if (outcome.tableNameNotPlain)
        return QStringLiteral(
                   "Tabellen \"%1\" läses inte: namnet kan inte skrivas utan citattecken, "
                   "och en sats i SQL-dialekt 1 skulle då läsa en annan tabell")
            .arg(outcome.failedTable);
    return outcome.error;
}

}  // namespace report
