#pragma once

#include "check/run_outcome.h"
#include "platform/format_settings.h"
#include "report/finding.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace db {
class Connection;
}

namespace check {

class CheckJob;

// Runs the check on a worker thread of its own, so that the thread of the
// window (or of the command line's event loop) never waits on the database.
// What the run tells arrives there as signals, in the order it happened,
// lines and findings in batches. One run at a time.
class CheckRunner : public QObject {
    Q_OBJECT
public:
    explicit CheckRunner(QObject *parent = nullptr);
    // Stops a run that is still going and waits for its thread.
    ~CheckRunner() override;

    // Starts a run on the connection, which nothing else may use until
    // runEnded; false, doing nothing, while a run is in progress. connect,
    // when given, makes the attachment anew where the run needs it (see
    // CheckJob::setConnect); it runs on the worker thread.
    bool start(db::Connection &connection, const platform::FormatSettings &formats,
               std::function<void()> connect = {});
    // Returns at once; the run ends within a second, also when a client call
    // waits on a server that does not answer (the attachment is then cut).
    void stop();
    // From start() until runEnded has been emitted.
    bool isRunning() const { return running_; }
    // Formats for the tables the run has not begun yet.
    void setFormats(const platform::FormatSettings &formats);

    // How often a stop asks again, and how long it waits before the
    // attachment is cut.
    static constexpr int kAskAgainMs = 50;
    // While events keep coming, they are handed over this often.
    static constexpr int kBatchMs = 16;
    static constexpr int kAbortAfterMs = 400;

signals:
    void runStarted(int tableCount);
    void tableStarted(int number, int tableCount, const QString &tableName);
    void tableOpened(const QString &statement);
    void rowsRead(qint64 rows);
    void findingsFound(const QList<report::Finding> &findings);
    void linesAppended(const QStringList &lines);
    void runEnded(const check::RunOutcome &outcome);

private:
    struct Event;
    class Queue;
    class Worker;

    void deliver();
    void askAgain();

    QThread thread_;
    std::unique_ptr<Queue> queue_;
    Worker *worker_ = nullptr;
    std::unique_ptr<CheckJob> job_;
    bool running_ = false;
    bool stopping_ = false;
    QTimer askAgain_;
    QElapsedTimer stopClock_;
};

}  // namespace check
