/*
 * Runs a query on the connection and transaction set beforehand. prepare() obtains a statement and
 * builds the fields from its column descriptions, open() executes it and fetches the first row,
 * and next() fetches on until eof_ is set. close() parks the statement in spare_, where the next
 * prepare() picks it up, and release() drops that one too. Preparing, executing and fetching run
 * through the connection's noticingLoss(), so an attachment found gone is marked lost.
 */
#include "db/dataset.h"

#include "db/connection.h"
#include "db/database_error.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace db {

namespace {

FieldType typeOf(const XSQLVAR &var)
{
    // The low bit of sqltype only tells that the column may be null, so it is masked off. A whole
    // number with a negative scale is a decimal: SQL_LONG with scale -2 holds 12.34 as 1234 and
    // becomes Bcd, with scale 0 it is Integer.
    switch (var.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING: return FieldType::String;
    case SQL_SHORT: return var.sqlscale < 0 ? FieldType::Bcd : FieldType::Smallint;
    case SQL_LONG: return var.sqlscale < 0 ? FieldType::Bcd : FieldType::Integer;
    case SQL_INT64: return var.sqlscale < 0 ? FieldType::Bcd : FieldType::Largeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::Float;
    case SQL_BOOLEAN: return FieldType::Boolean;
    case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_BLOB: return var.sqlsubtype == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_ARRAY: return FieldType::Array;
    default: return FieldType::Unknown;
    }
}

}  // namespace

Dataset::Dataset(QString componentPath) : componentPath_(std::move(componentPath)) {}

Dataset::~Dataset()
{
    release();
    if (connection_)
        connection_->unregisterDataset(this);
}

void Dataset::connectionDestroyed() noexcept
{
    release();
    connection_ = nullptr;
}

void Dataset::setDatabase(Connection *connection)
{
    if (connection == connection_)
        return;
    // The kept handle was made on the old connection's attachment, so it must go before the
    // switch; setTransaction() only closes, because the attachment stays the same there.
    release();
    if (connection_)
        connection_->unregisterDataset(this);
    connection_ = connection;
    if (connection_)
        connection_->registerDataset(this);
}

void Dataset::setTransaction(DbTransaction *transaction)
{
    close();
    transaction_ = transaction;
}

QString Dataset::selectSqlText() const
{
    QString text;
    for (const QString &line : selectSql)
        text += line + QStringLiteral("\r\n");
    return text;
}

DbTransaction *Dataset::startedTransaction()
{
    if (!connection_)
        throw DatabaseError(QStringLiteral("%1: no database is set").arg(componentPath_));
    connection_->requireConnected(componentPath_);
    if (!transaction_)
        throw DatabaseError(QStringLiteral("%1: no transaction is set").arg(componentPath_));
    if (!transaction_->isActive())
        transaction_->start();
    return transaction_;
}

// A step that fails leaves the dataset closed, and a lost attachment known.
template <typename Step>
void Dataset::closingOnError(Step step)
{
    try {
        connection_->noticingLoss(step);
    } catch (...) {
        close();
        throw;
    }
}

void Dataset::prepare()
{
    if (statement_)
        return;
    DbTransaction *transaction = startedTransaction();
    closingOnError([&] {
        // While it is being prepared the statement belongs to this local: if that fails it is
        // destroyed, spare_ is already empty, and the next prepare() makes a new one.
        std::unique_ptr<Statement> statement = std::move(spare_);
        if (!statement)
            statement = std::make_unique<Statement>(connection_->api(), connection_->attachment());
        statement->prepare(transaction->handle(), connection_->encodeText(selectSql.join(QStringLiteral("\r\n"))),
                           Connection::kSqlDialect);
        // Must precede buildFields(), which reads the columns through statement_. If that throws,
        // close() moves the statement back to spare_.
        statement_ = std::move(statement);
        executed_ = false;
        buildFields();
    });
}

void Dataset::open()
{
    if (isActive())
        return;
    prepare();
    closingOnError([&] {
        // Asked for again because the transaction may have ended since an earlier prepare(); it is
        // then started anew.
        statement_->execute(startedTransaction()->handle());
        executed_ = true;
        // An empty result sets eof_ at once, so a caller can test atEnd() before the first next().
        eof_ = !statement_->fetch();
    });
}

void Dataset::buildFields()
{
    fields_.clear();
    fields_.reserve(std::size_t(statement_->columnCount()));
    for (int i = 0; i < statement_->columnCount(); ++i) {
        const XSQLVAR &var = statement_->column(i);
        fields_.push_back(Field(*this, var, typeOf(var), decodeText(var.aliasname, var.aliasname_length),
                                decodeText(var.relname, var.relname_length).trimmed(),
                                decodeText(var.sqlname, var.sqlname_length).trimmed()));
    }
    // Runs once the fields are complete, since it needs the table and column each one comes from,
    // not its alias.
    markBooleanDomains();
}

// Whole-number columns of a domain whose name holds BOOLEAN read as True/False.
void Dataset::markBooleanDomains()
{
    for (Field &field : fields_)
        if ((field.type_ == FieldType::Smallint || field.type_ == FieldType::Integer) &&
            connection_->isBooleanColumn(field.table_, field.column_, activeTransaction()))
            field.type_ = FieldType::Boolean;
}

void Dataset::close() noexcept
{
    // References handed out by field() and fieldByName() end here.
    fields_.clear();
    if (statement_) {
        statement_->closeCursor();
        spare_ = std::move(statement_);
    }
    executed_ = false;
    eof_ = true;
}

void Dataset::release() noexcept
{
    close();
    spare_.reset();
}

void Dataset::next()
{
    if (!isActive())
        throw DatabaseError(
            QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(componentPath_));
    if (eof_)
        return;
    // A failed fetch throws before eof_ is assigned and, unlike in open(), leaves the dataset
    // open.
    connection_->noticingLoss([&] { eof_ = !statement_->fetch(); });
}

bool Dataset::hasField(const QString &name, int &index) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].fieldName().compare(name, Qt::CaseInsensitive) == 0) {
            index = int(i);
            return true;
        }
    }
    index = -1;
    return false;
}

const Field &Dataset::fieldByName(const QString &name) const
{
    int index;
    if (!hasField(name, index))
        throw DatabaseError(QStringLiteral("%1: Field '%2' not found").arg(componentPath_, name));
    return fields_[std::size_t(index)];
}

QString Dataset::primaryKeyFields(const QString &tableName) const
{
    if (!connection_)
        throw DatabaseError(QStringLiteral("%1: no database is set").arg(componentPath_));
    const QStringList columns = connection_->primaryKeyColumns(tableName, activeTransaction());
    QStringList names;
    const QString table = tableName.trimmed();
    for (const QString &column : columns) {
        // Matched by origin, not by alias: for a key column ID selected as NR the result is "NR".
        // Unlike in hasField(), case counts here.
        const auto it = std::find_if(fields_.begin(), fields_.end(), [&](const Field &field) {
            return field.originTable() == table && field.originColumn() == column;
        });
        // One missing key column empties the whole result, as part of a key would not identify a
        // row.
        if (it == fields_.end())
            return {};
        names << it->fieldName();
    }
    return names.join(u';');
}

DbTransaction *Dataset::activeTransaction() const
{
    // Unlike startedTransaction() this starts nothing; on null the connection reads its metadata
    // in a transaction of its own.
    return transaction_ && transaction_->isActive() ? transaction_ : nullptr;
}

QString Dataset::decodeText(const char *bytes, qsizetype size) const
{
    return connection_->decodeText(bytes, size);
}

}  // namespace db
