#pragma once

#include "check/table_reader.h"
#include "platform/format_settings.h"

#include <QSet>
#include <QStringList>

#include <atomic>
#include <optional>

namespace db {
class Connection;
class DbTransaction;
class TableCatalog;
}  // namespace db

namespace check {

// What a run lends the reading of its tables on several attachments.
class ParallelHost {
public:
    virtual ~ParallelHost() = default;
    // Where the tables' events go, on the run's thread, in the tables' order.
    virtual TableSink &tally() = 0;
    // The table told last was read to its end.
    virtual void tableRead() = 0;
    // The rows handed out of the table told last, as its reader counted them
    // when a stop or an error ended it.
    virtual void tableRows(qint64 rows) = 0;
    // The formats, when newer than those of generation, which is then theirs.
    virtual std::optional<platform::FormatSettings> newerFormats(int &generation) = 0;
    // A stop cancels the calls of the attachment while it is in use.
    virtual void useAttachment(db::Connection &connection, bool inUse) = 0;
};

// The tables read on the run's attachment and on further ones of the same
// database, made for the run: while one attachment waits on the link, the
// others read, so the waits overlap. Every table is read on one attachment,
// to its end, and what it tells reaches the run's thread in the tables'
// order, one table after another, as if one attachment had read them all.
//
// A table that the database says is large (db::readLargeTables), or that a
// run of this process found large, is read only once every table before it
// has been told, so that no two such scans run on the database at once
// (they slow each other down); a table read ahead that proves to have many
// rows waits for its turn in the same way, and so does one whose told
// events pile up. What a table read ahead tells waits in memory until its
// turn.
class ParallelTables {
public:
    struct Plan {
        db::Connection &connection;
        db::DbTransaction &transaction;
        QStringList tables;
        ReadOptions options;
        // Attachments to read on, the run's own included.
        int attachments = 1;
    };

    // stop is the run's stop request; the reading ends at the next look
    // when it is set.
    ParallelTables(Plan plan, ParallelHost &host, const std::atomic<bool> &stop);
    ~ParallelTables();
    ParallelTables(const ParallelTables &) = delete;
    ParallelTables &operator=(const ParallelTables &) = delete;

    // Begins to attach the further attachments, while the run reads what
    // it needs before the tables (their catalog).
    void begin();
    // Reads every table, on the run's thread telling the host, until all
    // are told, a table fails (its error leaves here once the tables before
    // it and what it told are told), or a stop. catalog is the tables'
    // (TableReader), large the tables to be read alone. True when every
    // table was read, false after a stop. Every attachment made for it is
    // closed on return, or left to close itself where it still waits on the
    // server's attach after a stop (helperAttachesLeftBehind()); so it is
    // when the object goes without run().
    bool run(const db::TableCatalog *catalog, QSet<QString> large);
    // From any thread, after the run's stop request is set: the readers
    // end their tables at the next look, and the run's thread stops telling.
    void stop();

    // Attaches of further attachments that a run ended without waiting for.
    static int helperAttachesLeftBehind();

private:
    class State;
    std::shared_ptr<State> state_;
};

}  // namespace check
