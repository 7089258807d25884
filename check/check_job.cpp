#include "check/check_job.h"

#include "check/check_error.h"
#include "check/run_hold.h"
#include "check/seen_table_sizes.h"
#include "db/connection.h"
#include "db/database_error.h"
#include "db/database_name.h"
#include "db/table_catalog.h"
#include "db/transaction.h"

#include <QScopeGuard>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace check {

namespace {

// Rows read are told at most this often.
constexpr qint64 kRowsEventIntervalMs = 100;

}  // namespace

// Tells the listener what the tables tell and counts it into the outcome.
class CheckJob::Tally final : public TableSink {
public:
    Tally(CheckJob &job, FindingCondition::Kind initialKind) : job_(job), lastKind_(initialKind) {}

    void formatsTaken(const QString &dateFormat, const QString &timeFormat, FindingCondition::Kind kind) override
    {
        job_.outcome_.dateFormat = dateFormat;
        job_.outcome_.timeFormat = timeFormat;
        lastKind_ = kind;
        ruledOut_ = ruledOut_ && kind == FindingCondition::Kind::Never;
    }
    void tableStarted(int number, int tableCount, const QString &tableName) override
    {
        job_.outcome_.failedTable = tableName;
        tableRows_ = 0;
        job_.listener_.tableStarted(number, tableCount, tableName);
    }
    void tableOpened(const QString &statement) override { job_.listener_.tableOpened(statement); }
    void findingFound(const Finding &finding) override
    {
        ++job_.outcome_.findings;
        job_.listener_.findingFound(finding);
    }
    void rowsFetched(qint64 tableRows) override
    {
        tableRows_ = tableRows;
        const qint64 now = job_.clock_.elapsed();
        if (now - lastRowsEventMs_ >= kRowsEventIntervalMs) {
            lastRowsEventMs_ = now;
            job_.listener_.rowsRead(job_.outcome_.rows + tableRows_);
        }
    }
    void recordsWalked(int, qint64 beyondFetched) override { job_.outcome_.rows += beyondFetched; }

    // The table told last was read to its end.
    void tableRead()
    {
        job_.outcome_.rows += std::exchange(tableRows_, 0);
        ++job_.outcome_.tablesRead;
    }
    // The rows handed out so far of the table being read, as its reader counts them.
    void noteTableRows(qint64 tableRows) { tableRows_ = tableRows; }
    // The rows of the table a stop interrupted were read all the same.
    void keepTableRows() { job_.outcome_.rows += std::exchange(tableRows_, 0); }
    // Every table told was read under formats that allow no finding, as are
    // the formats the run has now.
    bool ruledOut() const { return ruledOut_ && lastKind_ == FindingCondition::Kind::Never; }

private:
    CheckJob &job_;
    qint64 tableRows_ = 0;
    qint64 lastRowsEventMs_ = 0;
    FindingCondition::Kind lastKind_;
    bool ruledOut_ = true;
};

CheckJob::CheckJob(db::Connection &connection, const platform::FormatSettings &formats, CheckListener &listener,
                   ReadOptions options)
    : connection_(connection), listener_(listener), options_(options), formats_(formats)
{
    outcome_.dateFormat = formats.shortDateFormat;
    outcome_.timeFormat = formats.longTimeFormat;
    tally_ = std::make_unique<Tally>(*this, options_.prefilter ? FindingCondition::compile(formats).kind()
                                                               : FindingCondition::Kind::Always);
}

CheckJob::~CheckJob() = default;

void CheckJob::setFormats(const platform::FormatSettings &formats)
{
    std::lock_guard lock(formatsMutex_);
    formats_ = formats;
    ++formatsGeneration_;
}

std::optional<platform::FormatSettings> CheckJob::newerFormats(int &generation)
{
    std::lock_guard lock(formatsMutex_);
    if (generation == formatsGeneration_)
        return std::nullopt;
    generation = formatsGeneration_;
    return formats_;
}

void CheckJob::requestStop()
{
    stopRequested_.store(true);
    std::lock_guard lock(mutex_);
    if (parallel_)
        parallel_->stop();
    wakeHeldRuns();
    // The server cancels the call in progress only: one that comes between
    // two calls is lost, so whoever stops the run asks again until it has
    // ended (CheckRunner does). Only while the run uses the attachment.
    if (running_) {
        cancelSent_ = true;
        connection_.cancelOperation(db::Connection::Cancel::Raise);
    }
    for (db::Connection *other : others_)
        other->cancelOperation(db::Connection::Cancel::Raise);
}

void CheckJob::abortConnection()
{
    std::lock_guard lock(mutex_);
    if (running_)
        connection_.cancelOperation(db::Connection::Cancel::Abort);
    for (db::Connection *other : others_)
        other->cancelOperation(db::Connection::Cancel::Abort);
}

void CheckJob::useAttachment(db::Connection &connection, bool inUse)
{
    std::lock_guard lock(mutex_);
    if (inUse)
        others_.push_back(&connection);
    else
        std::erase(others_, &connection);
}

void CheckJob::run()
{
    clock_.start();
    {
        std::lock_guard lock(mutex_);
        running_ = true;
        cancelSent_ = false;
    }
    try {
        readTables();
    } catch (const TableNameNotPlainError &) {
        failed(false, true);
    } catch (const db::DatabaseError &error) {
        failed(error.connectionLost() || connection_.isLost());
        outcome_.refusal = stopRequested() ? db::Refusal::None : error.refusal();
    } catch (...) {
        failed(false);
    }
    passRunPoint(RunPoint::RunEnd, {}, 0, &stopRequested_);
    endRun();
}

// Inside the handler of the error that ended the run: an error that a stop
// provoked (a cancelled call) is the stop.
void CheckJob::failed(bool connectionLost, bool tableNameNotPlain)
{
    if (stopRequested()) {
        tally_->keepTableRows();
        outcome_.status = RunOutcome::Status::Stopped;
        return;
    }
    outcome_.status = RunOutcome::Status::Failed;
    outcome_.error = platform::currentExceptionText();
    outcome_.connectionLost = connectionLost;
    outcome_.tableNameNotPlain = tableNameNotPlain;
}

void CheckJob::endRun()
{
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        // A cancel the run's calls did not take would hit the next call on
        // the attachment: drop it while nothing else can send one.
        if (cancelSent_ && !connection_.isLost()) {
            connection_.cancelOperation(db::Connection::Cancel::Disable);
            connection_.cancelOperation(db::Connection::Cancel::Enable);
        }
    }
    outcome_.elapsedMs = clock_.elapsed();
    listener_.runEnded(outcome_);
}

QStringList CheckJob::tableNames(db::DbTransaction &transaction)
{
    if (connect_ && (!connection_.isConnected() || connection_.isLost()))
        connect_();
    // The run's metadata is read in its own transaction, started here,
    // rather than each statement in one of its own.
    auto list = [&] {
        connection_.requireConnected(connection_.componentPath());
        if (!transaction.isActive())
            transaction.start();
        QStringList names;
        connection_.listTableNames(names, false, &transaction);
        return names;
    };
    try {
        return list();
    } catch (const db::DatabaseError &error) {
        // The first call after a server restart is the one that finds out.
        if (!connect_ || !(error.connectionLost() || connection_.isLost()) || stopRequested())
            throw;
        connect_();
        return list();
    }
}

void CheckJob::readTables()
{
    // The run only reads, and holds its transaction only while it runs.
    db::DbTransaction transaction(connection_, db::readOnlyParameters());
    const QStringList names = tableNames(transaction);
    QStringList tables;
    for (const QString &name : std::as_const(names)) {
        if (name.contains(u'$'))
            outcome_.skippedTables << name;
        else
            tables << name;
    }
    outcome_.tableCount = int(tables.size());
    listener_.runStarted(outcome_.tableCount);

    // Through a server, the further attachments are made while this one
    // reads what the tables need. Their reading goes first on every path,
    // while a stop can still reach it and before the catalog it reads by.
    std::optional<db::TableCatalog> catalog;
    auto forget = qScopeGuard([this] {
        std::lock_guard lock(mutex_);
        parallel_ = nullptr;
    });
    std::optional<ParallelTables> parallel;
    const int attachments = attachmentsFor(tables);
    if (attachments > 1) {
        parallel.emplace(ParallelTables::Plan{connection_, transaction, tables, options_, attachments},
                         static_cast<ParallelHost &>(*this), stopRequested_);
        {
            std::lock_guard lock(mutex_);
            parallel_ = &*parallel;
        }
        // A stop that came before it could reach the reading.
        if (stopRequested())
            parallel->stop();
        parallel->begin();
    }

    // One statement for the columns and keys of all tables, not one per table.
    if (options_.neededColumnsOnly || options_.prefilter) {
        catalog = db::TableCatalog::read(connection_, &transaction);
        connection_.adoptCatalog(*catalog);
        connection_.keepPrimaryKeyColumns(tables, *catalog);
    } else {
        connection_.loadPrimaryKeyColumns(tables, &transaction);
    }

    QSet<QString> large;
    if (parallel) {
        for (const QString &table : std::as_const(tables)) {
            const db::TableCatalog::Table *known = catalog ? catalog->find(table) : nullptr;
            if ((known && known->large) ||
                seenTableSizes().find(connection_.databaseName, table).value_or(0) > db::TableCatalog::kLargeTableRows)
                large.insert(table);
        }
        // Large tables are read one after another anyway: with fewer than
        // two others nothing overlaps, and the further attachments go
        // (while this one reads).
        if (tables.size() - large.size() < 2)
            parallel->stop();
    }
    if (parallel && tables.size() - large.size() >= 2) {
        if (!parallel->run(catalog ? &*catalog : nullptr, std::move(large))) {
            tally_->keepTableRows();
            outcome_.status = RunOutcome::Status::Stopped;
            return;
        }
    } else {
        readOneByOne(transaction, tables, catalog ? &*catalog : nullptr);
        if (stopRequested())
            return;
    }
    outcome_.failedTable.clear();
    outcome_.findingsRuledOut = tally_->ruledOut();
    outcome_.status = RunOutcome::Status::Done;
}

int CheckJob::attachmentsFor(const QStringList &tables) const
{
    // The embedded engine has no link to wait on, and one table none to overlap.
    if (!db::namesServer(connection_.databaseName) || tables.size() < 2)
        return 1;
    return std::clamp(options_.attachments, 1, int(tables.size()));
}

void CheckJob::readOneByOne(db::DbTransaction &transaction, const QStringList &tables, const db::TableCatalog *catalog)
{
    TableReader reader(connection_, transaction, options_, catalog, stopRequested_);
    int generation = -1;
    reader.countFromNow();
    // The tables read to their end count their rows walked also when a
    // stop or an error ends the run, where the attachment can still tell.
    auto settleQuietly = [&] {
        try {
            reader.settle(*tally_);
        } catch (...) {
            // They count the rows handed out.
        }
    };
    try {
        for (int i = 0; i < tables.size(); ++i) {
            if (stopRequested()) {
                outcome_.status = RunOutcome::Status::Stopped;
                settleQuietly();
                return;
            }
            if (const std::optional<platform::FormatSettings> formats = newerFormats(generation))
                reader.useFormats(*formats);
            const bool read = reader.read(i + 1, int(tables.size()), tables[i], *tally_);
            if (!read || stopRequested()) {
                tally_->keepTableRows();
                outcome_.status = RunOutcome::Status::Stopped;
                settleQuietly();
                return;
            }
            tally_->tableRead();
            reader.tableDone(i + 1, tables[i], *tally_);
        }
    } catch (...) {
        // A stop that cancelled a fetch keeps the rows read before it.
        tally_->noteTableRows(reader.tableRows());
        settleQuietly();
        throw;
    }
    reader.settle(*tally_);
}

TableSink &CheckJob::tally()
{
    return *tally_;
}

void CheckJob::tableRead()
{
    tally_->tableRead();
}

void CheckJob::tableRows(qint64 rows)
{
    tally_->noteTableRows(rows);
}

}  // namespace check
