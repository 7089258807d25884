/*
 * Drives a run through its phases: Idle, then an attach alone, or an attach followed by the check,
 * and back to Idle. The connection moves from the session to the runner at each step, and
 * runnerEnded puts it back before anything else happens. Both an attach and a check end in
 * runnerEnded, where phase_ decides what the end means. A run begun by start() closes in finish,
 * which weighs a front end's failure, a signal and the job's own outcome into one summary and exit
 * status.
 */
#include "session/run_controller.h"

#include "check/check_runner.h"
#include "check/format_diagnosis.h"
#include "report/progress_text.h"
#include "report/run_error_text.h"

#include <QDir>
#include <QFileInfo>

namespace session {

RunController::RunController(SessionOptions options, QObject *parent)
    : QObject(parent), session_(std::move(options)), runner_(std::make_unique<check::CheckRunner>()),
      progress_(*runner_)
{
    // The copy counts as read where the options point at it; a settings file named otherwise
    // leaves this empty.
    if (const QString copy = settingsCopyInUse(); !copy.isEmpty() && copy == session_.settingsFile())
        settingsCopyRead_ = copy;
    check::CheckRunner *runner = runner_.get();
    connect(runner, &check::CheckRunner::attaching, this, &RunController::attaching);
    connect(runner, &check::CheckRunner::runStarted, this, &RunController::runStarted);
    connect(runner, &check::CheckRunner::tableStarted, this, &RunController::tableStarted);
    connect(runner, &check::CheckRunner::tableOpened, this, &RunController::tableOpened);
    // The diagnosis takes the findings before the signal goes on, so a slot that asks for
    // diagnosis() finds them counted.
    connect(runner, &check::CheckRunner::findingsFound, this, [this](const QList<check::Finding> &findings) {
        if (diagnosis_)
            diagnosis_->add(findings);
        emit findingsFound(findings);
    });
    connect(runner, &check::CheckRunner::stopWaiting, this, &RunController::stopWaiting);
    connect(runner, &check::CheckRunner::runEnded, this, &RunController::runnerEnded);
}

RunController::~RunController() = default;

bool RunController::readSettings()
{
    return session_.readSettings();
}

void RunController::loadClient() const
{
    session_.loadClient();
}

bool RunController::attach()
{
    if (isRunning())
        return false;
    phase_ = Phase::AttachAlone;
    progress_.restart();
    // Release is handed over here because no check follows the attach; start() leaves it out of
    // its own attach, since the check needs that attachment next.
    return runner_->attach(session_.takeConnection(), &Session::attach, &Session::release);
}

bool RunController::start(const platform::FormatSettings &formats, const report::FormatOrigin &origin)
{
    if (isRunning())
        return false;
    formats_ = formats;
    formatOrigin_ = origin;
    diagnosis_ = std::make_unique<check::FormatDiagnosis>(formats);
    checkBegan_ = false;
    stopRequested_ = false;
    stopSignal_ = 0;
    failure_.clear();
    summary_ = {};
    // Stands until finish() sets the real status, so a run that has not ended does not read as a
    // success.
    exitStatus_ = kFailed;
    progress_.restart();
    // With an open attachment the check begins inside this call. If a slot of checkStarting stops
    // it, runEnded is emitted before start() returns.
    if (session_.isConnected()) {
        beginCheck();
        return true;
    }
    phase_ = Phase::AttachFirst;
    return runner_->attach(session_.takeConnection(), &Session::attach);
}

// The attach a run began with has succeeded, or was not needed. The job
// attaches again where it finds the attachment gone (a server restarted).
void RunController::beginCheck()
{
    // Set before the signal below, so that a stop() from one of its slots counts as a stop of a
    // running run. The runner has no job at that moment, which is why stopRequested_ is looked at
    // afterwards.
    phase_ = Phase::Check;
    checkBegan_ = true;
    emit checkStarting();
    if (stopRequested_) {
        // Stopped by whoever heard that the check begins.
        check::RunOutcome stopped;
        stopped.status = check::RunOutcome::Status::Stopped;
        finish(stopped);
        return;
    }
    progress_.restart();
    check::ReadOptions options;
    options.attachments = session_.attachments();
    runner_->start(session_.takeConnection(), formats_, &Session::attach, &Session::release, options);
}

void RunController::stop(int signal)
{
    stopRun(signal, signal != 0);
}

void RunController::stopBeforeExit()
{
    stopRun(0, true);
}

void RunController::stopRun(int signal, bool beforeExit)
{
    if (!isRunning())
        return;
    stopRequested_ = true;
    // The first signal is kept: 2 followed by 15 still gives exit status 130. A plain stop, with
    // 0, leaves room for a later signal.
    if (stopSignal_ == 0)
        stopSignal_ = signal;
    using StuckCall = check::CheckRunner::StuckCall;
    // Leave is for a program about to end, which must not hang on a call that cannot be
    // interrupted; Wait lets the call finish.
    runner_->stop(beforeExit ? StuckCall::Leave : StuckCall::Wait);
}

void RunController::fail(const QString &error)
{
    if (!isRunning())
        return;
    // The first error is kept, since later ones are often its consequences.
    if (failure_.isEmpty())
        failure_ = error;
    stopRun(0, true);
}

bool RunController::isRunning() const
{
    return phase_ != Phase::Idle;
}

void RunController::setFormats(const platform::FormatSettings &formats)
{
    // The runner gets the formats when the check starts, so a change during the attach must also
    // reach formats_, which beginCheck() passes on.
    if (phase_ == Phase::AttachFirst)
        formats_ = formats;
    runner_->setFormats(formats);
}

check::Diagnosis RunController::diagnosis() const
{
    return diagnosis_ ? diagnosis_->result() : check::Diagnosis{};
}

void RunController::runnerEnded(const check::RunOutcome &outcome)
{
    // Must come first: beginCheck() takes the connection from the session again, and a slot may
    // start a new run.
    session_.giveBack(runner_->takeConnection());
    if (phase_ == Phase::AttachAlone || phase_ == Phase::AttachFirst)
        attachSucceeded_ = outcome.status == check::RunOutcome::Status::Done;
    switch (phase_) {
    case Phase::AttachAlone:
        // Idle before the signal, so that a slot of attachEnded may call start() at once; it would
        // otherwise be refused.
        phase_ = Phase::Idle;
        emit attachEnded(outcome);
        return;
    case Phase::AttachFirst:
        if (outcome.status == check::RunOutcome::Status::Done && !stopRequested_) {
            beginCheck();
            return;
        }
        if (outcome.status == check::RunOutcome::Status::Done) {
            // Attached just as the stop came: the check never begins.
            check::RunOutcome stopped = outcome;
            stopped.status = check::RunOutcome::Status::Stopped;
            finish(stopped);
            return;
        }
        finish(outcome);
        return;
    case Phase::Check: finish(outcome); return;
    case Phase::Idle: return;
    }
}

void RunController::finish(const check::RunOutcome &outcome)
{
    using Status = check::RunOutcome::Status;
    phase_ = Phase::Idle;
    report::RunSummary summary;
    summary.database = session_.databaseName();
    // Only a file that is there was read (--database needs none).
    if (QFileInfo(session_.settingsFile()).isFile())
        summary.settingsFile = QDir::toNativeSeparators(session_.settingsFile());
    // The job's formats come first, as they may have changed during the run. A run that ended
    // before the check had any falls back to those it was started with.
    summary.dateFormat = outcome.dateFormat.isEmpty() ? formats_.shortDateFormat : outcome.dateFormat;
    summary.timeFormat = outcome.timeFormat.isEmpty() ? formats_.longTimeFormat : outcome.timeFormat;
    summary.tableCount = outcome.tableCount;
    summary.tablesRead = outcome.tablesRead;
    summary.skippedTables = outcome.skippedTables;
    summary.rows = outcome.rows;
    summary.findings = outcome.findings;
    summary.seconds = double(outcome.elapsedMs) / 1000.0;
    if (outcome.status == Status::Done && outcome.findingsRuledOut)
        summary.note = report::nothingToReadText();
    if (diagnosis_)
        summary.diagnosis = diagnosis_->result();
    summary.formatOrigin = formatOrigin_;
    // What stopped the run comes before how the job ended: the job sees a
    // failure of the front end's, or a signal, only as a stop.
    Status shownAs = outcome.status;
    // The order decides: failure_ wins over a signal, and a signal over the job's outcome. A run
    // that was Done when signal 2 had come thus shows as stopped, with 130.
    if (!failure_.isEmpty()) {
        shownAs = Status::Failed;
        summary.error = failure_;
        exitStatus_ = kFailed;
    } else if (stopSignal_ != 0) {
        shownAs = Status::Stopped;
        exitStatus_ = 128 + stopSignal_;
    } else if (outcome.status == Status::Failed) {
        summary.error = report::runErrorText(outcome);
        exitStatus_ = kFailed;
    } else if (outcome.status == Status::Done) {
        // 12 findings give 1, none gives 0.
        exitStatus_ = outcome.findings > 0 ? kFound : kNothingFound;
    } else {
        // Stopped without a signal: shown as stopped, yet the exit status is 2, because the tables
        // were not all checked.
        exitStatus_ = kFailed;
    }
    shownStatus_ = shownAs;
    summary.outcome = shownAs == Status::Done      ? QStringLiteral("done")
                      : shownAs == Status::Stopped ? QStringLiteral("stopped")
                                                   : QStringLiteral("failed");
    // Stored before runEnded, whose slots read summary() and exitStatus().
    summary_ = std::move(summary);
    emit runEnded(outcome);
}

}  // namespace session
