#include "check/check_job.h"

#include "check/check_error.h"
#include "check/key_fields.h"
#include "check/run_hold.h"
#include "check/table_name_rule.h"
#include "db/connection.h"
#include "db/database_error.h"
#include "db/dataset.h"
#include "db/transaction.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace check {

namespace {

// Rows read between looks at the clock and at a stop request that came
// between two client calls.
constexpr unsigned kRowsPerClockCheck = 1024;
// Rows read are told at most this often.
constexpr qint64 kRowsEventIntervalMs = 100;

std::vector<int> dateTimeFieldIndexes(const db::Dataset &dataset)
{
    std::vector<int> indexes;
    for (int i = 0; i < dataset.fieldCount(); ++i)
        if (dataset.field(i).dataType() == db::FieldType::DateTime)
            indexes.push_back(i);
    return indexes;
}

}  // namespace

struct CheckJob::RowKeys {
    bool known = false;
    KeyNames names;
    const db::Field *fields[3] = {nullptr, nullptr, nullptr};
};

CheckJob::CheckJob(db::Connection &connection, const platform::FormatSettings &formats, CheckListener &listener,
                   ReadOptions options)
    : connection_(connection), listener_(listener), options_(options)
{
    useFormats(formats);
}

void CheckJob::useFormats(const platform::FormatSettings &formats)
{
    text_ = std::make_shared<DateTimeText>(formats);
    condition_ = options_.prefilter ? FindingCondition::compile(formats) : FindingCondition();
    outcome_.dateFormat = formats.shortDateFormat;
    outcome_.timeFormat = formats.longTimeFormat;
}

void CheckJob::setFormats(const platform::FormatSettings &formats)
{
    std::lock_guard lock(formatsMutex_);
    pendingFormats_ = formats;
}

void CheckJob::takePendingFormats(db::Dataset &dataset)
{
    std::optional<platform::FormatSettings> formats;
    {
        std::lock_guard lock(formatsMutex_);
        formats.swap(pendingFormats_);
    }
    if (formats)
        useFormats(*formats);
    dataset.setDateTimeRenderer(text_);
}

void CheckJob::requestStop()
{
    stopRequested_.store(true);
    wakeHeldRuns();
    std::lock_guard lock(mutex_);
    // The server cancels the call in progress only: one that comes between
    // two calls is lost, so whoever stops the run asks again until it has
    // ended (CheckRunner does). Only while the run uses the attachment.
    if (running_) {
        cancelSent_ = true;
        connection_.cancelOperation(db::Connection::Cancel::Raise);
    }
}

void CheckJob::abortConnection()
{
    std::lock_guard lock(mutex_);
    if (running_)
        connection_.cancelOperation(db::Connection::Cancel::Abort);
}

void CheckJob::run()
{
    clock_.start();
    lastRowsEventMs_ = 0;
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
        // The rows of the table a cancelled call interrupted were read all the same.
        keepTableRows();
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

QStringList CheckJob::tableNames()
{
    if (connect_ && (!connection_.isConnected() || connection_.isLost()))
        connect_();
    QStringList names;
    try {
        connection_.listTableNames(names, false);
    } catch (const db::DatabaseError &error) {
        // The first call after a server restart is the one that finds out.
        if (!connect_ || !(error.connectionLost() || connection_.isLost()) || stopRequested())
            throw;
        connect_();
        connection_.listTableNames(names, false);
    }
    return names;
}

void CheckJob::readTables()
{
    const QStringList names = tableNames();
    QStringList tables;
    for (const QString &name : std::as_const(names)) {
        if (name.contains(u'$'))
            outcome_.skippedTables << name;
        else
            tables << name;
    }
    outcome_.tableCount = int(tables.size());
    listener_.runStarted(outcome_.tableCount);

    // The run only reads, and holds its transaction only while it runs. The
    // dataset goes before its transaction, on every path.
    db::DbTransaction transaction(connection_, db::readOnlyParameters());
    db::Dataset dataset(QStringLiteral("Form1.qryKoll"));
    dataset.setDatabase(&connection_);
    dataset.setTransaction(&transaction);
    // One statement for the keys of all tables, not one per table.
    connection_.loadPrimaryKeyColumns(tables);
    recordsRead_ = connection_.recordsRead();

    bool ruledOut = true;
    for (int i = 0; i < tables.size(); ++i) {
        if (stopRequested()) {
            outcome_.status = RunOutcome::Status::Stopped;
            return;
        }
        takePendingFormats(dataset);
        ruledOut = ruledOut && condition_.kind() == FindingCondition::Kind::Never;
        outcome_.failedTable = tables[i];
        tableRowsFetched_ = 0;
        readTable(dataset, i + 1, tables[i]);
        if (stopRequested()) {
            keepTableRows();
            outcome_.status = RunOutcome::Status::Stopped;
            return;
        }
        countRecordsRead(tables[i]);
        ++outcome_.tablesRead;
    }
    outcome_.failedTable.clear();
    outcome_.findingsRuledOut = ruledOut && condition_.kind() == FindingCondition::Kind::Never;
    outcome_.status = RunOutcome::Status::Done;
}

void CheckJob::readTable(db::Dataset &dataset, int number, const QString &tableName)
{
    listener_.tableStarted(number, outcome_.tableCount, tableName);
    passRunPoint(RunPoint::TableStart, tableName, 0, &stopRequested_);
    if (stopRequested())
        return;
    if (!isPlainTableName(tableName))
        throw TableNameNotPlainError(tableName);
    dataset.close();
    // The table's statement, as the statement label names it, whatever the
    // run sends to read it.
    const QStringList selectAll{QStringLiteral("select * from ") + tableName};
    dataset.selectSql = selectAll;
    if (!options_.neededColumnsOnly && !options_.prefilter) {
        dataset.open();
        listener_.tableOpened(dataset.selectSqlText());
        scanRows(dataset, tableName);
        return;
    }
    if (stopRequested())
        return;
    dataset.prepare();
    const QString shown = dataset.selectSqlText();
    QString statement;
    if (!narrowedStatement(dataset, tableName, statement)) {
        listener_.tableOpened(shown);
        return;
    }
    if (stopRequested())
        return;
    if (!statement.isEmpty() && !openNarrowed(dataset, tableName, statement)) {
        dataset.close();
        dataset.selectSql = selectAll;
    }
    dataset.open();
    // Shown once its statement is open, as for "select *".
    listener_.tableOpened(shown);
    scanRows(dataset, tableName);
}

bool CheckJob::narrowedStatement(const db::Dataset &dataset, const QString &tableName, QString &statement) const
{
    const std::vector<int> dateTimeFields = dateTimeFieldIndexes(dataset);
    if (dateTimeFields.empty())
        return false;
    if (options_.prefilter && condition_.kind() == FindingCondition::Kind::Never)
        return false;

    // The key columns (all of them, so that the key-field list reads as for
    // "select *"), AKTID and the date-time columns, in the table's order.
    const QStringList keyColumns = connection_.primaryKeyColumns(tableName, dataset.transaction());
    QStringList columns;
    bool allPlain = true;
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        const db::Field &field = dataset.field(i);
        const bool needed = field.dataType() == db::FieldType::DateTime ||
                            (field.originTable() == tableName && keyColumns.contains(field.originColumn())) ||
                            field.fieldName().compare(kAktid, Qt::CaseInsensitive) == 0;
        if (!needed && options_.neededColumnsOnly)
            continue;
        allPlain = allPlain && isPlainTableName(field.fieldName());
        columns << field.fieldName();
    }
    // A name a statement in dialect 1 cannot write: the table as it is.
    if (!allPlain)
        return true;

    QString condition;
    if (options_.prefilter && condition_.kind() == FindingCondition::Kind::Condition) {
        QStringList terms;
        for (const int index : dateTimeFields)
            terms << condition_.sql(dataset.fieldName(index));
        condition = terms.join(QStringLiteral(" or "));
    }
    const bool everyColumn = columns.size() == dataset.fieldCount();
    if (everyColumn && condition.isEmpty())
        return true;
    // The columns by name also where they are all of them: a name the
    // statement reads as something else then shows in what it prepares to,
    // in the list and in the condition alike (see openNarrowed).
    statement = QStringLiteral("select %1 from %2").arg(columns.join(u','), tableName);
    // The server takes statements of 64 kB; far below that a condition
    // costs the engine more than the rows it holds back.
    constexpr qsizetype kLongestCondition = 16 * 1024;
    if (!condition.isEmpty() && condition.size() <= kLongestCondition)
        statement += QStringLiteral(" where ") + condition;
    else if (everyColumn)
        statement.clear();
    return true;
}

// Statements run in dialect 1, where a bare name that is also a context
// variable (USER, CURRENT_TIMESTAMP, CURRENT_ROLE, ...) reads the variable:
// a dialect-3 table may have a quoted column of such a name, which "select *"
// reads as the column. The prepared statement tells where each output comes
// from; only when every one is the table's column of that name is the
// narrowed statement the table's own. A condition names only columns of the
// list, so it reads right exactly when the list does.
bool CheckJob::openNarrowed(db::Dataset &dataset, const QString &tableName, const QString &statement)
{
    QStringList expected;
    for (int i = 0; i < dataset.fieldCount(); ++i)
        expected << dataset.fieldName(i);
    dataset.close();
    dataset.selectSql = QStringList{statement};
    try {
        dataset.prepare();
        for (int i = 0; i < dataset.fieldCount(); ++i) {
            const db::Field &field = dataset.field(i);
            if (field.originTable() != tableName || !expected.contains(field.originColumn()))
                return false;
        }
        dataset.open();
        return true;
    } catch (const db::DatabaseError &error) {
        // A name the server takes otherwise in a list than in "select *" (a
        // reserved word, a context variable of a type dialect 1 lacks): read
        // the table as it is.
        if (error.connectionLost() || stopRequested())
            throw;
        return false;
    }
}

void CheckJob::scanRows(db::Dataset &dataset, const QString &tableName)
{
    const QString keyFields = dataset.primaryKeyFields(tableName);
    RowKeys keys;

    // The fields stay the same for the whole table; only date-time fields are measured.
    const std::vector<int> dateTimeFields = dateTimeFieldIndexes(dataset);

    DateTimeText &text = *text_;
    // A test that holds runs between fetches has every row looked at, and
    // so does a client that cannot cancel a call: a stop then takes effect
    // at the next row.
    const unsigned rowsPerCheck = runHoldsExist() || !connection_.canCancel() ? 1 : kRowsPerClockCheck;
    unsigned rowsSinceClock = 0;
    while (!dataset.atEnd()) {
        for (const int index : dateTimeFields) {
            const db::Field &field = dataset.field(index);
            if (field.isNull())
                continue;  // the empty text: length 0
            const db::StoredTimestamp stored = field.storedTimestamp();
            if (!isFindingLength(text.storedLength(stored.days, stored.time)))
                continue;
            reportFinding(dataset, tableName, keys, keyFields, index);
            // A stop may come from whoever heard of the finding.
            if (stopRequested()) {
                tellRows();
                return;
            }
        }
        // Counted as it is read, so that a fetch a stop cancels loses none.
        ++tableRowsFetched_;
        if (++rowsSinceClock == rowsPerCheck) {
            rowsSinceClock = 0;
            tellRows();
            passRunPoint(RunPoint::RowFetch, tableName, tableRowsFetched_, &stopRequested_);
            if (stopRequested())
                return;
        }
        dataset.next();
    }
    tellRows();
}

void CheckJob::keepTableRows()
{
    outcome_.rows += std::exchange(tableRowsFetched_, 0);
}

void CheckJob::tellRows()
{
    const qint64 now = clock_.elapsed();
    if (now - lastRowsEventMs_ >= kRowsEventIntervalMs) {
        lastRowsEventMs_ = now;
        listener_.rowsRead(outcome_.rows + tableRowsFetched_);
    }
}

// The engine counts the records it reads of each table for the attachment,
// those a condition held back included; the rows fetched are fewer where
// the run reads less.
void CheckJob::countRecordsRead(const QString &tableName)
{
    std::map<QString, qint64> now = connection_.recordsRead();
    // The counters are 32 bits wide on the wire.
    const quint32 read = quint32(now[tableName]) - quint32(recordsRead_[tableName]);
    outcome_.rows += qMax<qint64>(read, std::exchange(tableRowsFetched_, 0));
    recordsRead_ = std::move(now);
}

void CheckJob::reportFinding(db::Dataset &dataset, const QString &tableName, RowKeys &keys, const QString &keyFields,
                             int fieldIndex)
{
    // The key columns are chosen at a table's first finding; the answers
    // cannot change while its dataset stays open.
    if (!keys.known) {
        int aktidIndex;
        keys.names = chooseKeyFields(keyFields, dataset.hasField(kAktid, aktidIndex));
        for (std::size_t i = 0; i < keys.names.size(); ++i)
            keys.fields[i] = keys.names[i].isEmpty() ? nullptr : &dataset.fieldByName(keys.names[i]);
        keys.known = true;
    }
    const db::Field &field = dataset.field(fieldIndex);
    const db::StoredTimestamp stored = field.storedTimestamp();

    Finding finding;
    finding.table = tableName;
    finding.keyNames = keys.names;
    for (std::size_t i = 0; i < 3; ++i)
        finding.keyValues[i] = keys.fields[i] ? keys.fields[i]->asString() : QString();
    finding.column = dataset.fieldName(fieldIndex);
    finding.text = field.asString();
    finding.stored = {stored.days, stored.time};
    ++outcome_.findings;

    listener_.findingFound(finding);
}

}  // namespace check
