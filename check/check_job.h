#pragma once

#include "check/check_listener.h"
#include "check/date_time_text.h"
#include "check/finding_condition.h"
#include "check/run_outcome.h"
#include "platform/format_settings.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace db {
class Connection;
class Dataset;
}  // namespace db

namespace check {

// How a run reads a table. Both are on by default; the tests and the
// benchmark turn them off to compare.
struct ReadOptions {
    // Only the columns the check needs (the date-time columns, the key
    // columns and AKTID) are fetched; a table without a date-time column is
    // prepared, which tells its columns, and never executed.
    bool neededColumnsOnly = true;
    // The engine hands out only rows that may hold a finding under the
    // formats (FindingCondition); the exact rule still judges every row.
    bool prefilter = true;
};

// One run of the date check over every user table of a connected database:
// each date-time value whose text under the regional formats has an
// unexpected length is reported with the key of its row. The job owns what
// the run needs on the attachment it is given (its transaction and dataset)
// and tells its listener what happens, on the thread that calls run().
class CheckJob {
public:
    CheckJob(db::Connection &connection, const platform::FormatSettings &formats, CheckListener &listener,
             ReadOptions options = {});
    CheckJob(const CheckJob &) = delete;
    CheckJob &operator=(const CheckJob &) = delete;

    // Runs the whole check once. Errors do not leave it: they end the run,
    // and runEnded tells how. The run's transaction is ended on every path.
    void run();

    // From any thread: the run ends as soon as it can, also while a client
    // call waits on the server (that call is cancelled). The findings told
    // so far stand, and the outcome is Stopped. A call that starts just
    // after the request is not cancelled by it: ask again until the run has
    // ended. The cancel is a client call that may wait: a thread that must
    // answer (the window's) leaves both this and abortConnection() to
    // another (CheckRunner does). Where the client cannot cancel
    // (Connection::canCancel), the run stops at the next row or table.
    void requestStop();
    // From any thread, after requestStop when the server does not answer the
    // cancel: cuts the attachment, which then has to be made anew.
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
    // The columns that identify a finding's row, looked up at the first
    // finding of a table and kept for the rest of it.
    struct RowKeys;

    void readTables();
    QStringList tableNames();
    void readTable(db::Dataset &dataset, int number, const QString &tableName);
    // The statement that reads what the check needs of the prepared table;
    // empty to execute the prepared "select *" as it is. False when the
    // table is not to be read at all.
    bool narrowedStatement(const db::Dataset &dataset, const QString &tableName, QString &statement) const;
    // Opens the narrowed statement in place of the prepared "select *";
    // false, with the dataset closed, where it would not read the table's
    // own columns.
    bool openNarrowed(db::Dataset &dataset, const QString &tableName, const QString &statement);
    void scanRows(db::Dataset &dataset, const QString &tableName);
    void reportFinding(db::Dataset &dataset, const QString &tableName, RowKeys &keys, const QString &keyFields,
                       int fieldIndex);
    void useFormats(const platform::FormatSettings &formats);
    void takePendingFormats(db::Dataset &dataset);
    // The rows fetched of the table so far, told at most every so often.
    void tellRows();
    // Adds the rows fetched of the table to the run's.
    void keepTableRows();
    // The rows the engine walked for the table, once it is read.
    void countRecordsRead(const QString &tableName);
    void failed(bool connectionLost, bool tableNameNotPlain = false);
    void endRun();

    db::Connection &connection_;
    CheckListener &listener_;
    ReadOptions options_;
    Connect connect_;
    FindingCondition condition_;
    std::shared_ptr<DateTimeText> text_;
    RunOutcome outcome_;
    QElapsedTimer clock_;
    qint64 lastRowsEventMs_ = 0;
    qint64 tableRowsFetched_ = 0;
    std::map<QString, qint64> recordsRead_;

    std::atomic<bool> stopRequested_{false};
    // Guards running_ and cancelSent_ against a thread that stops the run;
    // held across the client's cancel, so only threads that may wait on the
    // client take it.
    std::mutex mutex_;
    bool running_ = false;
    bool cancelSent_ = false;
    // Guards pendingFormats_ alone, and never across a client call: the
    // window's thread hands formats over while a cancel may be waiting.
    std::mutex formatsMutex_;
    std::optional<platform::FormatSettings> pendingFormats_;
};

}  // namespace check
