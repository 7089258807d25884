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
        progress_.tablesRead = number - 1;
    });
    connect(&runner, &CheckRunner::rowsRead, this, [this](qint64 rows) { progress_.rows = rows; });
    connect(&runner, &CheckRunner::findingsFound, this,
            [this](const QList<report::Finding> &findings) { progress_.findings += findings.size(); });
}

void RunProgress::restart()
{
    progress_ = {};
    clock_.start();
}

report::Progress RunProgress::current() const
{
    report::Progress now = progress_;
    now.elapsedMs = clock_.elapsed();
    return now;
}

QString endOfRunText(const RunOutcome &outcome, RunOutcome::Status status, const QLocale &locale)
{
    switch (status) {
    case RunOutcome::Status::Done: {
        report::Progress last;
        last.tableCount = outcome.tableCount;
        last.tablesRead = outcome.tablesRead;
        last.rows = outcome.rows;
        last.findings = outcome.findings;
        last.elapsedMs = outcome.elapsedMs;
        last.findingsRuledOut = outcome.findingsRuledOut;
        return report::doneText(last, locale);
    }
    case RunOutcome::Status::Stopped: return report::stoppedText(outcome.elapsedMs);
    case RunOutcome::Status::Failed: break;
    }
    return report::failedText(outcome.failedTable);
}

}  // namespace check
