#include "db/connection.h"

#include "db/dataset.h"
#include "db/database_error.h"
#include "db/parameter_blocks.h"
#include "db/primary_key_cache.h"
#include "db/sql_parameters.h"
#include "db/statement.h"
#include "db/table_catalog.h"
#include "db/status.h"
#include "db/trailing_blanks.h"
#include "db/transaction.h"
#include "platform/client_text.h"
#include "platform/code_page.h"
#include "platform/os.h"

#include <algorithm>
#include <map>
#include <cstring>

namespace db {

namespace {

// Name part of a "name=value" entry, without the optional prefix, lower-cased.
QString entryName(const QString &entry)
{
    QString name = entry.section(u'=', 0, 0).trimmed().toLower();
    if (name.startsWith(u"isc_dpb_"))
        name.remove(0, 8);
    return name;
}

const QString kTableNamesSql = QStringLiteral(
    "select rdb$relation_name from rdb$relations "
    "where rdb$view_blr is null and rdb$system_flag = 0 order by rdb$relation_name");
const QString kAllTableNamesSql =
    QStringLiteral("select rdb$relation_name from rdb$relations where rdb$view_blr is null order by rdb$relation_name");

// The key columns of a table in key order; the table name is the parameter TN.
const QString kPrimaryKeySql = QStringLiteral(
    "select i.rdb$field_name\r\n"
    "from    rdb$relation_constraints r, rdb$index_segments i\r\n"
    "where   r.rdb$relation_name=:TN and\r\n"
    "r.rdb$constraint_type='PRIMARY KEY' and\r\n"
    "r.rdb$index_name=i.rdb$index_name\r\n"
    "order by i.rdb$field_position");

// The key columns of every table, in key order.
const QString kAllPrimaryKeysSql = QStringLiteral(
    "select r.rdb$relation_name, i.rdb$field_name "
    "from rdb$relation_constraints r join rdb$index_segments i on i.rdb$index_name = r.rdb$index_name "
    "where r.rdb$constraint_type = 'PRIMARY KEY' "
    "order by r.rdb$relation_name, i.rdb$field_position");

const QString kBooleanColumnsSql = QStringLiteral(
    "select rdb$relation_name, rdb$field_name from rdb$relation_fields "
    "where rdb$field_source containing 'BOOLEAN'");

}  // namespace

QString Connection::ParameterAccess::valueOf(QStringView name) const
{
    for (const QString &entry : params_)
        if (entryName(entry) == name)
            return entry.section(u'=', 1);
    return {};
}

QString Connection::ParameterAccess::userName() const
{
    return valueOf(u"user_name");
}

QString Connection::ParameterAccess::password() const
{
    return valueOf(u"password");
}

void Connection::ParameterAccess::setPassword(const QString &password)
{
    auto it = std::find_if(params_.begin(), params_.end(),
                           [](const QString &entry) { return entryName(entry) == u"password"; });
    if (password.isEmpty()) {
        if (it != params_.end())
            params_.erase(it);
    } else if (it != params_.end()) {
        *it = QStringLiteral("password=") + password;
    } else {
        params_.append(QStringLiteral("password=") + password);
    }
}

Connection::Connection(QString componentPath)
    : libraryName(platform::defaultClientLibraryName()), componentPath_(std::move(componentPath))
{
}

Connection::~Connection()
{
    detach();
    // Whatever outlives the connection must not call back into it.
    std::lock_guard lock(registryMutex_);
    for (Dataset *dataset : datasets_)
        dataset->connectionDestroyed();
    for (DbTransaction *transaction : transactions_)
        transaction->connectionDestroyed();
    datasets_.clear();
    transactions_.clear();
}

void Connection::setConnected(bool connected)
{
    if (connected == isConnected())
        return;
    if (connected)
        attach();
    else
        detach();
}

void Connection::attach()
{
    if (databaseName.isEmpty())
        throw DatabaseError(QStringLiteral("%1: no database name is set").arg(componentPath_));
    // The library goes with the handle, under the lock that a cancel from
    // another thread takes to use both.
    const ClientApi &api = loadClientApi(libraryName);
    // To a client of Firebird 3 or later the name goes as UTF-8 and says so:
    // the client would otherwise convert it from the process locale, which
    // fails for non-ASCII paths under "C". The flag speaks for every string
    // of the block, which therefore carries the user name, the password and
    // the other texts as UTF-8 too. An older client knows no such flag (or,
    // Firebird 2.5, only for the name) and takes the system's bytes. Every
    // other parameter the connection sends (user name, password, character
    // set, role, connect timeout) is one that InterBase 6 already took.
    const TextEncoder encode = api.takesUtf8Parameters ? &utf8Text : platform::olderClientTextEncoder(settingsEncoding);
    QByteArray block = buildAttachmentParameters(parameters, encode);
    if (api.takesUtf8Parameters)
        block.append(char(isc_dpb_utf8_filename)).append(char(0));
    utf8Text_ = false;
    for (const QString &entry : parameters)
        if (entryName(entry) == u"lc_ctype")
            utf8Text_ = entry.section(u'=', 1).trimmed().compare(u"utf8", Qt::CaseInsensitive) == 0;

    const QByteArray name = encode(databaseName);
    AttachmentHandle attachment(api);
    Status status(api);
    status.check(api.isc_attach_database(status.get(), short(name.size()), name.constData(), attachment.ptr(),
                                         short(block.size()), block.constData()));
    {
        std::lock_guard lock(attachmentMutex_);
        api_ = &api;
        attachment_ = std::move(attachment);
        lost_.store(false);
    }
    booleanColumns_.reset();
    tablesById_.reset();
}

void Connection::detach() noexcept
{
    // Statements and transactions go back to the client before the attachment.
    {
        std::lock_guard lock(registryMutex_);
        for (Dataset *dataset : datasets_)
            dataset->release();
        for (DbTransaction *transaction : transactions_)
            transaction->rollbackQuietly();
    }
    std::lock_guard lock(attachmentMutex_);
    attachment_.reset();
    lost_.store(false);
}

void Connection::cancelOperation(Cancel kind) noexcept
{
    std::lock_guard lock(attachmentMutex_);
    if (!attachment_ || !api_ || !api_->fb_cancel_operation)
        return;
    ISC_USHORT option = fb_cancel_raise;
    switch (kind) {
    case Cancel::Raise: option = fb_cancel_raise; break;
    case Cancel::Abort: option = fb_cancel_abort; break;
    case Cancel::Disable: option = fb_cancel_disable; break;
    case Cancel::Enable: option = fb_cancel_enable; break;
    }
    // A failure here (the server gone already, an older server) leaves the
    // operation to end by itself; there is nothing better to do about it.
    ISC_STATUS_ARRAY status = {};
    api_->fb_cancel_operation(status, attachment_.ptr(), option);
    if (kind == Cancel::Abort)
        lost_.store(true);
}

bool Connection::canCancel() const
{
    std::lock_guard lock(attachmentMutex_);
    return api_ && api_->fb_cancel_operation;
}

void Connection::requireConnected(const QString &componentPath) const
{
    if (!isConnected())
        throw DatabaseError(QStringLiteral("%1: Cannot perform operation -- DB is not open").arg(componentPath) + u'.');
}

QByteArray Connection::encodeText(const QString &text) const
{
    return utf8Text_ ? text.toUtf8() : platform::toWindows1252(text);
}

QString Connection::decodeText(const char *bytes, qsizetype size) const
{
    return utf8Text_ ? QString::fromUtf8(bytes, size) : platform::fromWindows1252(QByteArrayView(bytes, size));
}

QList<QStringList> Connection::readMetadata(const QString &sql, const QStringList &parameters, DbTransaction *within)
{
    requireConnected(componentPath_);
    return noticingLoss([&] { return readMetadataRows(sql, parameters, within); });
}

QList<QStringList> Connection::readMetadataRows(const QString &sql, const QStringList &parameters,
                                                DbTransaction *within)
{
    // A transaction of its own unless the caller has one running: starting
    // and committing one per statement costs page writes on the server.
    std::optional<DbTransaction> own;
    if (!within || !within->isActive()) {
        own.emplace(*this, readOnlyParameters());
        own->start();
    }
    DbTransaction &transaction = own ? *own : *within;
    QList<QStringList> rows;
    {
        QList<QByteArray> values;
        for (const QString &parameter : parameters)
            values << encodeText(parameter);
        Statement statement(*api_, attachment_.ptr(), transaction.handle(), encodeText(toPositionalParameters(sql)),
                            kSqlDialect);
        statement.execute(transaction.handle(), values);
        while (statement.fetch()) {
            QStringList row;
            for (int i = 0; i < statement.columnCount(); ++i) {
                const XSQLVAR &var = statement.column(i);
                if ((var.sqltype & 1) && *var.sqlind == -1) {
                    row << QString();
                } else if ((var.sqltype & ~1) == SQL_VARYING) {
                    short length;
                    std::memcpy(&length, var.sqldata, sizeof length);
                    row << withoutTrailingBlanks(decodeText(var.sqldata + sizeof length, length));
                } else if ((var.sqltype & ~1) == SQL_TEXT) {
                    row << withoutTrailingBlanks(decodeText(var.sqldata, var.sqllen));
                } else {
                    throw DatabaseError(QStringLiteral("Metadata column %1 is not text").arg(i + 1));
                }
            }
            rows << row;
        }
    }
    if (own)
        own->commit();
    return rows;
}

void Connection::listTableNames(QStringList &tableNames, bool withSystem, DbTransaction *within)
{
    requireConnected(componentPath_);
    tableNames.clear();
    for (const QStringList &row : readMetadata(withSystem ? kAllTableNamesSql : kTableNamesSql, {}, within))
        tableNames << row.value(0);
}

QStringList Connection::primaryKeyColumns(const QString &tableName, DbTransaction *within)
{
    PrimaryKeyCache &cache = PrimaryKeyCache::instance();
    if (const std::optional<QStringList> known = cache.find(databaseName, tableName))
        return *known;
    QStringList columns;
    for (const QStringList &row : readMetadata(kPrimaryKeySql, {tableName}, within))
        columns << row.value(0).trimmed();
    cache.store(databaseName, tableName, columns);
    return columns;
}

void Connection::loadPrimaryKeyColumns(const QStringList &tableNames, DbTransaction *within)
{
    PrimaryKeyCache &cache = PrimaryKeyCache::instance();
    QStringList unknown;
    for (const QString &table : tableNames)
        if (!cache.find(databaseName, table))
            unknown << table;
    if (unknown.isEmpty())
        return;
    std::map<QString, QStringList> keys;
    for (const QStringList &row : readMetadata(kAllPrimaryKeysSql, {}, within))
        keys[row.value(0)] << row.value(1).trimmed();
    for (const QString &table : std::as_const(unknown))
        cache.store(databaseName, table, keys[table]);
}

void Connection::keepPrimaryKeyColumns(const QStringList &tableNames, const TableCatalog &catalog)
{
    PrimaryKeyCache &cache = PrimaryKeyCache::instance();
    for (const QString &table : tableNames) {
        const TableCatalog::Table *known = catalog.find(table);
        cache.store(databaseName, table, known ? known->keyColumns : QStringList());
    }
}

std::map<QString, qint64> Connection::recordsRead(DbTransaction *within)
{
    requireConnected(componentPath_);
    // Kept only once read whole: a query that a cancel or an error ends
    // leaves the cache unknown, to be read again by the next call.
    if (!tablesById_) {
        std::map<int, QString> tables;
        // The id comes as text ("12"); the statement reads numbers as it reads any column.
        for (const QStringList &row : readMetadata(QStringLiteral("select cast(rdb$relation_id as varchar(6)), "
                                                                  "rdb$relation_name from rdb$relations"),
                                                   {}, within))
            tables.emplace(row.value(0).toInt(), row.value(1));
        tablesById_ = std::move(tables);
    }
    // Two bytes of table id and four of count per table read so far; a
    // buffer that proves too small is made larger.
    const char item = isc_info_read_seq_count;
    std::vector<char> buffer(std::size_t(8192));
    for (;;) {
        Status status(*api_);
        noticingLoss([&] {
            status.check(api_->isc_database_info(status.get(), attachment_.ptr(), 1, &item, short(buffer.size()),
                                                 buffer.data()));
        });
        if (buffer[0] != isc_info_truncated || buffer.size() >= 32767)
            break;
        buffer.resize(std::min<std::size_t>(buffer.size() * 2, 32767));
    }
    std::map<QString, qint64> reads;
    if (buffer[0] != item)
        return reads;
    const int length = int(api_->isc_vax_integer(buffer.data() + 1, 2));
    for (int at = 3; at + 6 <= 3 + length && at + 6 <= int(buffer.size()); at += 6) {
        const int id = int(api_->isc_vax_integer(buffer.data() + at, 2));
        const qint64 count = qint64(quint32(api_->isc_vax_integer(buffer.data() + at + 2, 4)));
        if (const auto it = tablesById_->find(id); it != tablesById_->end())
            reads[it->second] = count;
    }
    return reads;
}

bool Connection::isBooleanColumn(const QString &tableName, const QString &columnName, DbTransaction *within)
{
    // Kept only once read whole, as the tables by id.
    if (!booleanColumns_) {
        std::set<std::pair<QString, QString>> columns;
        for (const QStringList &row : readMetadata(kBooleanColumnsSql, {}, within))
            columns.emplace(row.value(0), row.value(1));
        booleanColumns_ = std::move(columns);
    }
    return booleanColumns_->count({tableName, columnName}) != 0;
}

void Connection::adoptCatalog(const TableCatalog &catalog)
{
    booleanColumns_ = catalog.booleanColumns();
    tablesById_ = catalog.relationsById();
}

void Connection::registerDataset(Dataset *dataset)
{
    std::lock_guard lock(registryMutex_);
    datasets_.push_back(dataset);
}

void Connection::unregisterDataset(Dataset *dataset)
{
    std::lock_guard lock(registryMutex_);
    std::erase(datasets_, dataset);
}

void Connection::registerTransaction(DbTransaction *transaction)
{
    std::lock_guard lock(registryMutex_);
    transactions_.push_back(transaction);
}

void Connection::unregisterTransaction(DbTransaction *transaction)
{
    std::lock_guard lock(registryMutex_);
    std::erase(transactions_, transaction);
}

}  // namespace db
