#pragma once

#include "check/check_listener.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace fbtest {

// Keeps what a run told, as a front end would: the log's lines, the
// statements shown, the findings and the events (all cleared when a run
// starts) and how the run ended.
// atEvent, when set, runs after every event, on the run's thread.
class RecordingListener : public check::CheckListener {
public:
    QStringList lines;
    QStringList statements;
    QList<report::Finding> findings;
    // One word per event in order: "started", "table", "opened", "rows", "finding", "line", "ended".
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
    void findingFound(const report::Finding &finding) override
    {
        findings << finding;
        note("finding");
    }
    void logLine(const QString &line) override
    {
        lines << line;
        note("line");
    }
    void runEnded(const check::RunOutcome &result) override
    {
        outcome = result;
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
};

}  // namespace fbtest
