#include "check/table_reader.h"

#include "check/check_error.h"
#include "check/key_fields.h"
#include "check/run_hold.h"
#include "check/seen_table_sizes.h"
#include "check/table_name_rule.h"
#include "db/connection.h"
#include "db/database_error.h"
#include "db/dataset.h"
#include "db/table_catalog.h"
#include "db/transaction.h"

#include <QStringList>

#include <utility>

namespace check {

namespace {

// Rows read between looks at the clock and at a stop request that came
// between two client calls.
constexpr unsigned kRowsPerClockCheck = 1024;
// The server takes statements of 64 kB; far below that a condition costs
// the engine more than the rows it holds back.
constexpr qsizetype kLongestCondition = 16 * 1024;
// The rows walked are asked for once the time since the last question is
// this many times what the question took: on the embedded engine after
// nearly every table, on a slow link every second or two.
constexpr qint64 kAskEvery = 50;

std::vector<int> dateTimeFieldIndexes(const db::Dataset &dataset)
{
    std::vector<int> indexes;
    for (int i = 0; i < dataset.fieldCount(); ++i)
        if (dataset.field(i).dataType() == db::FieldType::DateTime)
            indexes.push_back(i);
    return indexes;
}

}  // namespace

struct TableReader::RowKeys {
    bool known = false;
    KeyNames names;
    const db::Field *fields[3] = {nullptr, nullptr, nullptr};
};

TableReader::TableReader(db::Connection &connection, db::DbTransaction &transaction, ReadOptions options,
                         const db::TableCatalog *catalog, const std::atomic<bool> &stop)
    : connection_(connection), transaction_(transaction), options_(options), catalog_(catalog), stop_(stop),
      dataset_(std::make_unique<db::Dataset>(QStringLiteral("Form1.qryKoll")))
{
    dataset_->setDatabase(&connection_);
    dataset_->setTransaction(&transaction_);
}

// The dataset goes before the transaction it reads in.
TableReader::~TableReader() = default;

void TableReader::useFormats(const platform::FormatSettings &formats)
{
    text_ = std::make_shared<DateTimeText>(formats);
    condition_ = options_.prefilter ? FindingCondition::compile(formats) : FindingCondition();
    dateFormat_ = formats.shortDateFormat;
    timeFormat_ = formats.longTimeFormat;
}

void TableReader::countFromNow()
{
    QElapsedTimer asking;
    asking.start();
    recordsBase_ = connection_.recordsRead(&transaction_);
    askNs_ = asking.nsecsElapsed();
    sinceAsked_.start();
}

void TableReader::countFromNothing()
{
    recordsBase_.clear();
    // Until the first question says what one costs: after a while.
    askNs_ = 10'000'000;
    sinceAsked_.start();
}

bool TableReader::read(int number, int tableCount, const QString &tableName, TableSink &sink)
{
    tableRows_ = 0;
    dataset_->setDateTimeRenderer(text_);
    sink.formatsTaken(dateFormat_, timeFormat_, condition_.kind());
    sink.tableStarted(number, tableCount, tableName);
    passRunPoint(RunPoint::TableStart, tableName, 0, &stop_);
    if (stopped())
        return false;
    if (!isPlainTableName(tableName))
        throw TableNameNotPlainError(tableName);
    // A computed column may read the tables done before, whose rows walked
    // are counted first so that they are theirs alone.
    const db::TableCatalog::Table *known = catalog_ ? catalog_->find(tableName) : nullptr;
    if (!known || known->computed)
        settle(sink);
    db::Dataset &dataset = *dataset_;
    dataset.close();
    // The table's statement, as the statement label names it, whatever the
    // run sends to read it.
    const QStringList selectAll{QStringLiteral("select * from ") + tableName};
    dataset.selectSql = selectAll;
    const QString shown = dataset.selectSqlText();
    if (!options_.neededColumnsOnly && !options_.prefilter) {
        dataset.open();
        sink.tableOpened(shown);
        scanRows(tableName, sink);
        return !stopped();
    }
    if (stopped())
        return false;
    if (openPlanned(tableName)) {
        sink.tableOpened(shown);
        scanRows(tableName, sink);
        return !stopped();
    }
    dataset.close();
    dataset.selectSql = selectAll;
    dataset.prepare();
    QString statement;
    if (!narrowedStatement(tableName, statement)) {
        sink.tableOpened(shown);
        return !stopped();
    }
    if (stopped())
        return false;
    if (!statement.isEmpty() && !openNarrowed(tableName, statement)) {
        dataset.close();
        dataset.selectSql = selectAll;
    }
    dataset.open();
    // Shown once its statement is open, as for "select *".
    sink.tableOpened(shown);
    scanRows(tableName, sink);
    return !stopped();
}

bool TableReader::narrowedStatement(const QString &tableName, QString &statement) const
{
    const db::Dataset &dataset = *dataset_;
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
bool TableReader::openNarrowed(const QString &tableName, const QString &statement)
{
    db::Dataset &dataset = *dataset_;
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
        if (error.connectionLost() || stopped())
            throw;
        return false;
    }
}

// The statement narrowedStatement() would write, written from the catalog
// instead of a prepared "select *", prepared and opened: one round trip
// less on a slow link. Only where the catalog tells what "select *" would
// (the columns in their order, types that read in dialect 1 as the catalog
// says) and the prepared statement confirms it, output for output: its
// name, the table's column it comes from, whether it is a date-time.
// Everything else (a table to be prepared and not read, a table read as
// it is, a statement the server reads otherwise) goes the way of "select *",
// which sends and fails as it always did.
bool TableReader::openPlanned(const QString &tableName)
{
    const db::TableCatalog::Table *table = catalog_ ? catalog_->find(tableName) : nullptr;
    if (!table || !table->ordered || table->columns.empty())
        return false;
    if (options_.prefilter && condition_.kind() == FindingCondition::Kind::Never)
        return false;
    QStringList columns;
    std::vector<bool> dateTime;
    QStringList dateTimeColumns;
    const QStringList keyColumns = connection_.primaryKeyColumns(tableName, &transaction_);
    for (const db::TableCatalog::Column &column : table->columns) {
        if (!column.array && !db::TableCatalog::knownType(column.type))
            return false;
        const bool isDateTime = !column.array && column.type == db::TableCatalog::kTimestampType;
        const bool needed =
            isDateTime || keyColumns.contains(column.name) || column.name.compare(kAktid, Qt::CaseInsensitive) == 0;
        if (!needed && options_.neededColumnsOnly)
            continue;
        if (!isPlainTableName(column.name))
            return false;
        columns << column.name;
        dateTime.push_back(isDateTime);
        if (isDateTime)
            dateTimeColumns << column.name;
    }
    if (dateTimeColumns.isEmpty())
        return false;
    QString condition;
    if (options_.prefilter && condition_.kind() == FindingCondition::Kind::Condition) {
        QStringList terms;
        for (const QString &column : std::as_const(dateTimeColumns))
            terms << condition_.sql(column);
        condition = terms.join(QStringLiteral(" or "));
    }
    const bool everyColumn = columns.size() == qsizetype(table->columns.size());
    // "select *" as it is: prepared and executed, the same round trips.
    if (everyColumn && (condition.isEmpty() || condition.size() > kLongestCondition))
        return false;
    QString statement = QStringLiteral("select %1 from %2").arg(columns.join(u','), tableName);
    if (!condition.isEmpty() && condition.size() <= kLongestCondition)
        statement += QStringLiteral(" where ") + condition;

    db::Dataset &dataset = *dataset_;
    dataset.close();
    dataset.selectSql = QStringList{statement};
    try {
        dataset.prepare();
        if (dataset.fieldCount() != columns.size())
            return false;
        for (int i = 0; i < dataset.fieldCount(); ++i) {
            const db::Field &field = dataset.field(i);
            if (field.fieldName() != columns[i] || field.originTable() != tableName ||
                field.originColumn() != columns[i] ||
                (field.dataType() == db::FieldType::DateTime) != dateTime[std::size_t(i)])
                return false;
        }
        dataset.open();
        return true;
    } catch (const db::DatabaseError &error) {
        if (error.connectionLost() || stopped())
            throw;
        return false;
    }
}

void TableReader::scanRows(const QString &tableName, TableSink &sink)
{
    db::Dataset &dataset = *dataset_;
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
            reportFinding(tableName, keys, keyFields, index, sink);
            // A stop may come from whoever heard of the finding.
            if (stopped()) {
                sink.rowsFetched(tableRows_);
                return;
            }
        }
        // Counted as it is read, so that a fetch a stop cancels loses none.
        ++tableRows_;
        if (++rowsSinceClock == rowsPerCheck) {
            rowsSinceClock = 0;
            sink.rowsFetched(tableRows_);
            passRunPoint(RunPoint::RowFetch, tableName, tableRows_, &stop_);
            sink.mayFetchOn(tableRows_);
            if (stopped())
                return;
        }
        dataset.next();
    }
    sink.rowsFetched(tableRows_);
}

void TableReader::reportFinding(const QString &tableName, RowKeys &keys, const QString &keyFields, int fieldIndex,
                                TableSink &sink)
{
    const db::Dataset &dataset = *dataset_;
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
    sink.findingFound(finding);
}

void TableReader::tableDone(int number, const QString &tableName, TableSink &sink)
{
    // A table only prepared has walked nothing.
    if (dataset_->isActive())
        uncounted_.push_back({number, tableName, tableRows_});
    tableRows_ = 0;
    if (sinceAsked_.isValid() && sinceAsked_.nsecsElapsed() >= kAskEvery * askNs_)
        settle(sink);
}

// The engine counts the records it reads of each table for the attachment,
// those a condition held back included; the rows fetched are fewer where
// the run reads less.
void TableReader::settle(TableSink &sink)
{
    if (uncounted_.empty())
        return;
    QElapsedTimer asking;
    asking.start();
    std::map<QString, qint64> now = connection_.recordsRead(&transaction_);
    askNs_ = asking.nsecsElapsed();
    sinceAsked_.start();
    for (const Uncounted &table : std::exchange(uncounted_, {})) {
        // The counters are 32 bits wide on the wire.
        const quint32 read = quint32(now[table.table]) - quint32(recordsBase_[table.table]);
        const qint64 walked = qMax<qint64>(read, table.fetched);
        seenTableSizes().store(connection_.databaseName, table.table, walked);
        sink.recordsWalked(table.number, walked - table.fetched);
    }
    recordsBase_ = std::move(now);
}

}  // namespace check
