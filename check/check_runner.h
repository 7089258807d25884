#pragma once

#include "check/finding.h"
#include "check/progress.h"
#include "check/run_outcome.h"
#include "check/table_reader.h"
#include "platform/format_settings.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace db {
class Connection;
}

namespace check {

// Runs the check on a thread of its own, so that the thread of the window
// (or of the command line's event loop) never waits on the database: no
// client call runs there or under a lock taken there while a run goes on. A
// run owns the connection it is given until it ends: nothing on the
// runner's thread can reach the attachment meanwhile. What the run tells
// arrives there as signals, in the order it happened, findings in batches.
// One run at a time. Every run's thread is joined, by its runner or at the
// process's end (waitForEveryRun).
class CheckRunner : public QObject {
    Q_OBJECT
public:
    // Makes the attachment anew on the run's thread (see CheckJob::setConnect).
    using Connect = std::function<void(db::Connection &)>;
    // Called on the run's thread at its end, before the connection goes
    // back: what the run leaves of the attachment (see Session::release).
    // It must not throw.
    using Release = std::function<void(db::Connection &)>;

    explicit CheckRunner(QObject *parent = nullptr);
    // A run still going is stopped, and the runner waits for its thread to
    // end and close the connection, up to kEndWaitMs; it does not wait for
    // an attach the server does not answer, which is left behind.
    ~CheckRunner() override;

    // Starts a run of the check that takes the connection over; it comes
    // back through takeConnection() once runEnded has been emitted. connect,
    // when given, attaches where the run needs it. False, leaving the
    // connection with the caller, while a run is in progress.
    // options say how the run reads (the attachments it may read on).
    bool start(std::unique_ptr<db::Connection> &&connection, const platform::FormatSettings &formats,
               Connect connect = {}, Release release = {}, ReadOptions options = {});
    // The same for an attach alone: runEnded tells Done once attached,
    // Failed with the client's text, or Stopped.
    bool attach(std::unique_ptr<db::Connection> &&connection, Connect connect, Release release = {});
    // What a stop does about a client call that it cannot interrupt (the
    // client has no fb_cancel_operation) and that has not returned by the
    // time a stop would cut the attachment (kAbortAfterMs).
    enum class StuckCall {
        // The run goes on until the call returns and stops then, at the
        // next row or table; stopWaiting tells that it waits.
        Wait,
        // The run is left to the call, as an attach is, and its end is told
        // at once as stopped: for a stop that the program's end follows.
        Leave,
    };
    // Returns at once, without a client call: the cancels go from a thread
    // of the run's own. The run ends within a second, also when a client
    // call waits on a server that does not answer (the attachment is then
    // cut), except where the client cannot interrupt it (see StuckCall). A
    // run that is still attaching ends at once: its attach goes on alone
    // until the client gives up, and the connection does not come back.
    void stop(StuckCall stuck = StuckCall::Wait);
    // From start() until runEnded has been emitted.
    bool isRunning() const { return run_ != nullptr || endPending_; }
    // Formats for the tables the run has not begun yet; returns at once,
    // also while a cancel waits on the client.
    void setFormats(const platform::FormatSettings &formats);
    // The connection of the run that ended; null before, and after a run
    // stopped while attaching.
    std::unique_ptr<db::Connection> takeConnection();

    // Runs that a stop left behind in a client call that the client still
    // waits on: an attach (a run's own, or one of the further attachments a
    // run reads on), or a call the client cannot interrupt. The client waits
    // for them when the process ends normally.
    static int callsLeftBehind();

    // Waits up to timeoutMs until the thread of every run this process
    // started has ended, its connection closed or handed back, and joins
    // them: true when none is left. The process ends normally only then;
    // with a run left, the client is still in use.
    static bool waitForEveryRun(int timeoutMs);
    // For an end of the process that cannot go back to the event loop (the
    // window system is gone): stops every run and waits up to timeoutMs for
    // their threads, then closes each connection a run has handed back and
    // whose end was not delivered. True when no run is left in the client
    // and no such connection is open; false leaves everything as it is.
    // Not while an attach or a call the client cannot interrupt holds a
    // run, which would not end in time.
    static bool endEveryRun(int timeoutMs);

    // How often a stop asks again, and how long it waits before the
    // attachment is cut.
    static constexpr int kAskAgainMs = 50;
    static constexpr int kAbortAfterMs = 400;
    // How long an end (of a runner, or of the process) waits for a stopped
    // run: far more than a stop takes, also on a busy machine; a run still
    // in the client after it is left, and the process then ends without
    // the client's own end.
    static constexpr int kEndWaitMs = 5000;
    // While events keep coming, they are handed over this often.
    static constexpr int kBatchMs = 16;

signals:
    // The run attaches first; a server that is slow to answer shows here.
    void attaching();
    void runStarted(int tableCount);
    void tableStarted(int number, int tableCount, const QString &tableName);
    void tableOpened(const QString &statement);
    void rowsRead(qint64 rows);
    void findingsFound(const QList<check::Finding> &findings);
    void runEnded(const check::RunOutcome &outcome);
    // A stop waits on a client call that it cannot interrupt; the run ends
    // once the server answers (StuckCall::Wait).
    void stopWaiting();

private:
    struct Event;
    class Queue;
    class Run;
    class Threads;

    bool begin(std::unique_ptr<db::Connection> &&connection, const platform::FormatSettings *formats, Connect connect,
               Release release, ReadOptions options = {});
    void deliver();
    // The run is left to the client call it waits on; its end is told as
    // stopped, with what it had told.
    void leaveRunBehind();

    std::shared_ptr<Run> run_;
    // A stop asked for StuckCall::Leave.
    bool leaveStuckCall_ = false;
    // What the run has told so far, for the end of one left behind.
    Progress told_;
    std::unique_ptr<db::Connection> returned_;
    bool delivering_ = false;
    // A run left behind while attaching has ended for the runner; its end
    // is on its way to the receivers.
    bool endPending_ = false;
};

}  // namespace check
