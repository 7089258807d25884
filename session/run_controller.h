#pragma once

#include "check/diagnosis.h"
#include "check/finding.h"
#include "check/run_outcome.h"
#include "check/run_progress.h"
#include "platform/format_settings.h"
#include "report/format_origin.h"
#include "report/run_summary.h"
#include "session/session.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace check {
class CheckRunner;
class FormatDiagnosis;
}  // namespace check

namespace session {

// A run of the check as both front ends have it: the settings read, the
// attach where the connection is not open (or was lost), then the check on
// the runner's thread, the connection back in the session at the end, and
// what the run amounts to: the diagnosis of its findings, the summary and
// the exit status. The window and the command line only show what it tells
// and ask it to start and stop; neither reaches the connection.
class RunController : public QObject {
    Q_OBJECT
public:
    // The command line's exit statuses; a stop by a signal gives 128 + signal.
    enum ExitStatus { kNothingFound = 0, kFound = 1, kFailed = 2 };

    explicit RunController(SessionOptions options = {}, QObject *parent = nullptr);
    // A run still going is stopped and waited for (CheckRunner's end).
    ~RunController() override;

    // Session::readSettings: false when no database name results.
    bool readSettings();
    // Loads the client library on this thread; an error carries the loader's text.
    void loadClient() const;
    const QString &databaseName() const { return session_.databaseName(); }
    // The user's copy of tovek.ini that the settings were read from in place
    // of the one beside the program (session::settingsCopyInUse), for the
    // texts that name it; else empty.
    const QString &settingsCopyRead() const { return settingsCopyRead_; }

    // Attaches alone, as the window does at start: attachEnded tells how.
    // False while a run goes on.
    bool attach();
    // The whole check under formats: first the attach where no attachment
    // is open, then the check, which tells what it finds; runEnded tells the
    // end once, also of a run whose attach failed or was stopped. origin
    // says where the formats come from, for the diagnosis. False while a
    // run goes on.
    bool start(const platform::FormatSettings &formats,
               const report::FormatOrigin &origin = report::systemFormatOrigin());
    // Returns at once; the run ends within a second (at once while it
    // attaches), or, where the client cannot interrupt a call that waits on
    // the server, once the server answers (stopWaiting tells so). signal,
    // where a signal asked for the stop, makes the exit status 128 + signal;
    // the program ends after such a stop, which therefore waits on no call.
    void stop(int signal = 0);
    // A stop that the program's end follows: a call that the client cannot
    // interrupt is left to the client, and the run ends within a second.
    void stopBeforeExit();
    // Stops the run, which then counts as failed with error: the front end
    // cannot keep what the run tells (its output cannot be written), and
    // ends, as after stopBeforeExit().
    void fail(const QString &error);
    // From start() or attach() until runEnded or attachEnded has been emitted.
    bool isRunning() const;
    // Holding an open attachment that is not known lost: a run then begins
    // with the check itself. Between runs only through a server: an
    // attachment to a local file is let go at a run's end (Session::release).
    bool isConnected() const { return session_.isConnected(); }
    // Whether the last attach, alone or at a run's start, reached the
    // database, whether or not its attachment has been let go since.
    bool attachSucceeded() const { return attachSucceeded_; }

    // The user's regional settings changed: the run in progress takes them
    // from its next table.
    void setFormats(const platform::FormatSettings &formats);

    // Closes the attachment the session holds between runs, on this thread,
    // for an end of the process that cannot wait for the event loop.
    void closeConnection() { session_.closeConnection(); }

    // How far the run has come, for a front end that shows it now and then.
    const check::RunProgress &progress() const { return progress_; }
    // Of the last run's findings so far.
    check::Diagnosis diagnosis() const;
    // Where the last run's formats come from.
    const report::FormatOrigin &formatOrigin() const { return formatOrigin_; }
    // Whether the last run got past its attach and began the check.
    bool checkBegan() const { return checkBegan_; }
    // What the last run amounts to, once it has ended: its summary, how it
    // shows (the job's outcome, unless a failure of the front end's makes it
    // failed or a signal stopped), as the summary's outcome names it, and
    // the command line's exit status.
    const report::RunSummary &summary() const { return summary_; }
    check::RunOutcome::Status shownStatus() const { return shownStatus_; }
    int exitStatus() const { return exitStatus_; }

signals:
    // The attach begins; a server that is slow to answer shows here.
    void attaching();
    // attach() has ended: Done once attached, Failed with the client's
    // text, or Stopped.
    void attachEnded(const check::RunOutcome &outcome);
    // start() has attached, or found the attachment open: the check begins.
    void checkStarting();
    void runStarted(int tableCount);
    void tableStarted(int number, int tableCount, const QString &tableName);
    void tableOpened(const QString &statement);
    void findingsFound(const QList<check::Finding> &findings);
    // A stop waits on a client call that cannot be interrupted; the run
    // ends once the server answers.
    void stopWaiting();
    // start() has ended, summary() and exitStatus() tell what it amounts to.
    // The outcome is the job's (the log's closing lines follow it).
    void runEnded(const check::RunOutcome &outcome);

private:
    enum class Phase { Idle, AttachAlone, AttachFirst, Check };

    void runnerEnded(const check::RunOutcome &outcome);
    void stopRun(int signal, bool beforeExit);
    void beginCheck();
    void finish(const check::RunOutcome &outcome);

    Session session_;
    QString settingsCopyRead_;
    // Goes before the session, which it may hand a connection back to.
    std::unique_ptr<check::CheckRunner> runner_;
    check::RunProgress progress_;
    std::unique_ptr<check::FormatDiagnosis> diagnosis_;
    platform::FormatSettings formats_;
    report::FormatOrigin formatOrigin_;
    Phase phase_ = Phase::Idle;
    bool checkBegan_ = false;
    bool attachSucceeded_ = false;
    bool stopRequested_ = false;
    int stopSignal_ = 0;
    QString failure_;
    report::RunSummary summary_;
    check::RunOutcome::Status shownStatus_ = check::RunOutcome::Status::Done;
    int exitStatus_ = kNothingFound;
};

}  // namespace session
