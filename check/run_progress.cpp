/*
 * Keeps a run's figures by listening to the CheckRunner's signals; current() hands out a copy with
 * the elapsed time added.
 */
#include "check/run_progress.h"

#include "check/check_runner.h"

namespace check {

RunProgress::RunProgress(const CheckRunner &runner, QObject *parent) : QObject(parent)
{
    clock_.start();
    connect(&runner, &CheckRunner::runStarted, this, [this](int tableCount) { progress_.tableCount = tableCount; });
    connect(&runner, &CheckRunner::tableStarted, this, [this](int number, int tableCount, const QString &) {
        progress_.table = number;
        progress_.tableCount = tableCount;
        // Starting table 3 counts tables 1 and 2 as read.
        progress_.tablesRead = number - 1;
    });
    // This signal's figure replaces the old one, while findings arrive in batches and are added
    // up.
    connect(&runner, &CheckRunner::rowsRead, this, [this](qint64 rows) { progress_.rows = rows; });
    connect(&runner, &CheckRunner::findingsFound, this,
            [this](const QList<Finding> &findings) { progress_.findings += findings.size(); });
}

void RunProgress::restart()
{
    // Clears tableCount too, so restart before runStarted arrives.
    progress_ = {};
    clock_.start();
}

Progress RunProgress::current() const
{
    Progress now = progress_;
    now.elapsedMs = clock_.elapsed();
    return now;
}

}  // namespace check
