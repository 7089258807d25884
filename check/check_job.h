#pragma once

#include "check/check_listener.h"
#include "check/finding_condition.h"
#include "check/parallel_tables.h"
#include "check/run_outcome.h"
#include "check/table_reader.h"
#include "platform/format_settings.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace db {
class Connection;
class DbTransaction;
}  // namespace db

namespace check {

// One run of the date check over every user table of a connected database:
// each date-time value whose text under the regional formats has an
// unexpected length is reported with the key of its row. The job owns what
// the run needs on the attachment it is given (its transaction and dataset)
// and tells its listener what happens, on the thread that calls run().
// Through a server it may read tables on further attachments of its own as
// well (ReadOptions::attachments), made anew for the run; what it tells is
// the same, in the tables' order.
class CheckJob : private ParallelHost {
public:
    CheckJob(db::Connection &connection, const platform::FormatSettings &formats, CheckListener &listener,
             ReadOptions options = {});
    ~CheckJob() override;
    CheckJob(const CheckJob &) = delete;
    CheckJob &operator=(const CheckJob &) = delete;

    // Runs the whole check once. Errors do not leave it: they end the run,
    // and runEnded tells how. The run's transaction is ended on every path.
    void run();

    // From any thread: the run ends as soon as it can, also while a client
    // call waits on the server (the calls of every attachment the run uses
    // are cancelled). The findings told so far stand, and the outcome is
    // Stopped. A call that starts just after the request is not cancelled
    // by it: ask again until the run has ended. The cancel is a client call
    // that may wait: a thread that must answer (the window's) leaves both
    // this and abortConnection() to another (CheckRunner does). Where the
    // client cannot cancel (Connection::canCancel), the run stops at the
    // next row or table.
    void requestStop();
    // From any thread, after requestStop when the server does not answer the
    // cancel: cuts the attachments, which then have to be made anew.
    void abortConnection();
    bool stopRequested() const { return stopRequested_.load(std::memory_order_relaxed); }

    // From any thread, without waiting on the client: formats for the
    // tables the run has not begun yet.
    void setFormats(const platform::FormatSettings &formats);

    // Makes the attachment anew. When given, the run calls it first when the
    // connection is not open or is known lost, and once more when reading
    // the table list finds the attachment gone (a server restarted since the
    // last run); its errors end the run before it starts.
    using Connect = std::function<void()>;
    void setConnect(Connect connect) { connect_ = std::move(connect); }

    const RunOutcome &outcome() const { return outcome_; }

private:
    // What the tables tell reaches the listener through here, in the
    // tables' order, and is counted into the outcome.
    class Tally;

    void readTables();
    QStringList tableNames(db::DbTransaction &transaction);
    void readOneByOne(db::DbTransaction &transaction, const QStringList &tables, const db::TableCatalog *catalog);
    // The attachments a run through a server reads tables on, this one included.
    int attachmentsFor(const QStringList &tables) const;
    void failed(bool connectionLost, bool tableNameNotPlain = false);
    void endRun();

    // ParallelHost
    TableSink &tally() override;
    void tableRead() override;
    void tableRows(qint64 rows) override;
    std::optional<platform::FormatSettings> newerFormats(int &generation) override;
    void useAttachment(db::Connection &connection, bool inUse) override;

    db::Connection &connection_;
    CheckListener &listener_;
    ReadOptions options_;
    Connect connect_;
    RunOutcome outcome_;
    QElapsedTimer clock_;
    std::unique_ptr<Tally> tally_;

    std::atomic<bool> stopRequested_{false};
    // Guards what follows against a thread that stops the run; held across
    // the client's cancels, so only threads that may wait on the client take it.
    std::mutex mutex_;
    bool running_ = false;
    bool cancelSent_ = false;
    // The run's other attachments, while they read, and their reading.
    std::vector<db::Connection *> others_;
    ParallelTables *parallel_ = nullptr;
    // Guards the formats alone, and never across a client call: the
    // window's thread hands formats over while a cancel may be waiting.
    std::mutex formatsMutex_;
    platform::FormatSettings formats_;
    int formatsGeneration_ = 0;
};

}  // namespace check
