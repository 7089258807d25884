#pragma once

#include "check/check_listener.h"
#include "report/finding_lines.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace fbtest {

// Keeps what a run told, as a front end would: the log's lines made of it,
// the statements shown, the findings and the events (all cleared when a run
// starts) and how the run ended.
// atEvent, when set, runs after every event, on the run's thread.
class RecordingListener : public check::CheckListener {
public:
    QStringList lines;
    QStringList statements;
    QList<check::Finding> findings;
    // One word per event in order: "started", "table", "opened", "rows", "finding", "ended".
    QStringList events;
    int started = 0;
    int ended = 0;
    check::RunOutcome outcome;
    std::function<void()> atEvent;

    void runStarted(int) override
    {
        lines.clear();
        statements.clear();
        findings.clear();
        findingLines_ = {};
        events.clear();
        ++started;
        note("started");
    }
    void tableStarted(int, int, const QString &) override { note("table"); }
    void tableOpened(const QString &statement) override
    {
        statements << statement;
        note("opened");
    }
    void rowsRead(qint64) override { note("rows"); }
    void findingFound(const check::Finding &finding) override
    {
        findings << finding;
        findingLines_.append(finding, lines);
        note("finding");
    }
    void runEnded(const check::RunOutcome &result) override
    {
        outcome = result;
        lines << report::closingLines(result);
        ++ended;
        note("ended");
    }

private:
    void note(const char *event)
    {
        events << QString::fromLatin1(event);
        if (atEvent)
            atEvent();
    }

    report::FindingLines findingLines_;
};

}  // namespace fbtest
