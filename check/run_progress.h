#pragma once

#include "check/run_outcome.h"
#include "report/progress_text.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QObject>

namespace check {

class CheckRunner;

// How far the runner's run has come, kept from its signals for a front end
// that shows it now and then: the window's band, the command line's
// progress line.
class RunProgress : public QObject {
public:
    explicit RunProgress(const CheckRunner &runner, QObject *parent = nullptr);

    // A run begins: everything back to nothing, and the clock from now.
    void restart();
    // The figures so far, with the time since restart().
    report::Progress current() const;

private:
    report::Progress progress_;
    QElapsedTimer clock_;
};

// The text that tells how a run ended, as the run's outcome shows it under
// status: "Klar på 4,2 s: …", "Stoppad efter 0:42" or "Avbruten av ett fel
// i tabellen …". A front end may show a run otherwise than the job ended it
// (a command line whose output failed shows a stopped run as failed).
QString endOfRunText(const RunOutcome &outcome, RunOutcome::Status status, const QLocale &locale);

}  // namespace check
