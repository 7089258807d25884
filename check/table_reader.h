#pragma once

#include "check/date_time_text.h"
#include "check/finding.h"
#include "check/finding_condition.h"
#include "platform/format_settings.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace db {
class Connection;
class Dataset;
class DbTransaction;
class TableCatalog;
}  // namespace db

namespace check {

// How a run reads a table. The first two are on by default; the tests and
// the benchmark turn them off to compare.
struct ReadOptions {
    // Only the columns the check needs (the date-time columns, the key
    // columns and AKTID) are fetched; a table without a date-time column is
    // prepared, which tells its columns, and never executed.
    bool neededColumnsOnly = true;
    // The engine hands out only rows that may hold a finding under the
    // formats (FindingCondition); the exact rule still judges every row.
    bool prefilter = true;
    // Attachments a run through a server may read tables on at once (the
    // waits on the link then overlap); 1 reads on the connection alone, as
    // does a run on the embedded engine.
    int attachments = kDefaultAttachments;
    static constexpr int kDefaultAttachments = 8;
};

// What reading a table tells, in this order: formatsTaken and tableStarted
// when it begins, tableOpened once its statement is open, findingFound for
// each finding and rowsFetched now and then with the rows handed out so
// far. recordsWalked comes later, maybe after other tables: the rows the
// engine walked for a table read to its end beyond those it handed out.
class TableSink {
public:
    virtual ~TableSink() = default;
    virtual void formatsTaken(const QString &dateFormat, const QString &timeFormat, FindingCondition::Kind kind) = 0;
    virtual void tableStarted(int number, int tableCount, const QString &tableName) = 0;
    virtual void tableOpened(const QString &statement) = 0;
    virtual void findingFound(const Finding &finding) = 0;
    virtual void rowsFetched(qint64 tableRows) = 0;
    virtual void recordsWalked(int number, qint64 beyondFetched) = 0;
    // Called between fetches, every so many rows; returns once the reading
    // may go on (a table read ahead of the others that turns out to have
    // many rows waits here for its turn).
    virtual void mayFetchOn(qint64 tableRows) { Q_UNUSED(tableRows); }
};

// Reads tables one after another on one attachment and its transaction,
// with one dataset whose statement handle serves every table. Not for
// several threads at once.
class TableReader {
public:
    // catalog, when given, lets the reader write a table's statement without
    // preparing "select *" first. stop ends a table at the next look.
    TableReader(db::Connection &connection, db::DbTransaction &transaction, ReadOptions options,
                const db::TableCatalog *catalog, const std::atomic<bool> &stop);
    ~TableReader();
    TableReader(const TableReader &) = delete;
    TableReader &operator=(const TableReader &) = delete;

    // Formats for the tables from the next on.
    void useFormats(const platform::FormatSettings &formats);

    // The records the attachment has read so far, the base for the counts
    // of the tables that follow.
    void countFromNow();
    // For an attachment that has read no table yet: the base is nothing,
    // without asking.
    void countFromNothing();

    // Reads one table, telling sink; the error that ends it leaves it.
    // Returns false when a stop ended it.
    bool read(int number, int tableCount, const QString &tableName, TableSink &sink);
    // Rows handed out of the table being read (or last read).
    qint64 tableRows() const { return tableRows_; }

    // After a table read to its end: its rows walked are asked of the
    // attachment now or with those of later tables (a question costs a
    // round trip on a slow link), at the latest at settle(). The rows
    // handed out are told at once (sink's rowsFetched, then recordsWalked
    // for the rest).
    void tableDone(int number, const QString &tableName, TableSink &sink);
    // Asks for the rows walked of every table done and not yet counted.
    void settle(TableSink &sink);

private:
    struct RowKeys;

    bool narrowedStatement(const QString &tableName, QString &statement) const;
    bool openNarrowed(const QString &tableName, const QString &statement);
    bool openPlanned(const QString &tableName);
    void scanRows(const QString &tableName, TableSink &sink);
    void reportFinding(const QString &tableName, RowKeys &keys, const QString &keyFields, int fieldIndex,
                       TableSink &sink);
    bool stopped() const { return stop_.load(std::memory_order_relaxed); }

    db::Connection &connection_;
    db::DbTransaction &transaction_;
    ReadOptions options_;
    const db::TableCatalog *catalog_;
    const std::atomic<bool> &stop_;
    std::unique_ptr<db::Dataset> dataset_;
    std::shared_ptr<DateTimeText> text_;
    FindingCondition condition_;
    QString dateFormat_;
    QString timeFormat_;
    qint64 tableRows_ = 0;

    // The tables done whose rows walked are not counted yet.
    struct Uncounted {
        int number;
        QString table;
        qint64 fetched;
    };
    std::vector<Uncounted> uncounted_;
    std::map<QString, qint64> recordsBase_;
    QElapsedTimer sinceAsked_;
    qint64 askNs_ = 0;
};

}  // namespace check
