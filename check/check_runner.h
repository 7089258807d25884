#pragma once

#include "check/finding.h"
#include "check/run_outcome.h"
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
// (or of the command line's event loop) never waits on the database. A run
// owns the connection it is given until it ends: nothing on the runner's
// thread can reach the attachment meanwhile. What the run tells arrives
// there as signals, in the order it happened, findings in batches. One run
// at a time.
class CheckRunner : public QObject {
    Q_OBJECT
public:
    // Makes the attachment anew on the run's thread (see CheckJob::setConnect).
    using Connect = std::function<void(db::Connection &)>;

    explicit CheckRunner(QObject *parent = nullptr);
    // A run still going is stopped and left to end on its own thread; the
    // runner does not wait for an attach the server does not answer.
    ~CheckRunner() override;

    // Starts a run of the check that takes the connection over; it comes
    // back through takeConnection() once runEnded has been emitted. connect,
    // when given, attaches where the run needs it. False, leaving the
    // connection with the caller, while a run is in progress.
    bool start(std::unique_ptr<db::Connection> &&connection, const platform::FormatSettings &formats,
               Connect connect = {});
    // The same for an attach alone: runEnded tells Done once attached,
    // Failed with the client's text, or Stopped.
    bool attach(std::unique_ptr<db::Connection> &&connection, Connect connect);
    // Returns at once; the run ends within a second, also when a client call
    // waits on a server that does not answer (the attachment is then cut).
    // A run that is still attaching ends at once: its attach goes on alone
    // until the client gives up, and the connection does not come back.
    void stop();
    // From start() until runEnded has been emitted.
    bool isRunning() const { return run_ != nullptr || endPending_; }
    // Formats for the tables the run has not begun yet.
    void setFormats(const platform::FormatSettings &formats);
    // The connection of the run that ended; null before, and after a run
    // stopped while attaching.
    std::unique_ptr<db::Connection> takeConnection();

    // Attaches that a stop left behind and that the client still waits on.
    // The client waits for them when the process ends normally.
    static int attachesLeftBehind();

    // How often a stop asks again, and how long it waits before the
    // attachment is cut.
    static constexpr int kAskAgainMs = 50;
    static constexpr int kAbortAfterMs = 400;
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

private:
    struct Event;
    class Queue;
    class Run;

    bool begin(std::unique_ptr<db::Connection> &&connection, const platform::FormatSettings *formats,
               Connect connect);
    void deliver();

    std::shared_ptr<Run> run_;
    std::unique_ptr<db::Connection> returned_;
    bool delivering_ = false;
    // A run left behind while attaching has ended for the runner; its end
    // is on its way to the receivers.
    bool endPending_ = false;
};

}  // namespace check
