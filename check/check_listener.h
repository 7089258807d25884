#pragma once

#include "check/finding.h"
#include "check/run_outcome.h"

#include <QString>

namespace check {

// What a run tells, in this order: runStarted (after the table list was read,
// when the log is to be cleared); for each table tableStarted, tableOpened
// once its statement is open, rowsRead now and then, and findingFound for
// each finding; runEnded on every path, also when the run never started.
// Called on the run's thread.
class CheckListener {
public:
    virtual ~CheckListener() = default;
    virtual void runStarted(int tableCount) { Q_UNUSED(tableCount); }
    // number counts from 1 to tableCount.
    virtual void tableStarted(int number, int tableCount, const QString &tableName)
    {
        Q_UNUSED(number);
        Q_UNUSED(tableCount);
        Q_UNUSED(tableName);
    }
    // The statement as the dataset holds it ("select * from NAME" and a line break).
    virtual void tableOpened(const QString &statement) { Q_UNUSED(statement); }
    // Rows read in the run so far, at most ten times a second.
    virtual void rowsRead(qint64 rows) { Q_UNUSED(rows); }
    // The findings of a table come one after another, and carry the key
    // names chosen for the table.
    virtual void findingFound(const Finding &finding) { Q_UNUSED(finding); }
    virtual void runEnded(const RunOutcome &outcome) { Q_UNUSED(outcome); }
};

}  // namespace check
