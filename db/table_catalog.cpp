#include "db/table_catalog.h"

#include "db/connection.h"

namespace db {

namespace {

// Every relation, system ones included (the boolean domains and the ids
// are the connection's for any dataset), with its columns in position
// order; a relation without columns comes as one row of NULLs.
const QString kCatalogSql = QStringLiteral(
    "select r.rdb$relation_name, cast(r.rdb$relation_id as varchar(6)), rf.rdb$field_name, "
    "cast(rf.rdb$field_position as varchar(6)), cast(f.rdb$field_type as varchar(6)), "
    "iif(f.rdb$dimensions is null, '', 'A'), iif(rf.rdb$field_source containing 'BOOLEAN', 'B', '') "
    "from rdb$relations r "
    "left join rdb$relation_fields rf on rf.rdb$relation_name = r.rdb$relation_name "
    "left join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "order by r.rdb$relation_name, rf.rdb$field_position");

// A pointer page holds the numbers of about 1,600 data pages of 8 kB: a
// second one means more than 13 MB of rows. Statistics are 1 / keys.
const QString kLargeTablesSql = QStringLiteral(
    "select r.rdb$relation_name from rdb$pages p join rdb$relations r on r.rdb$relation_id = p.rdb$relation_id "
    "where p.rdb$page_type = 4 and p.rdb$page_sequence > 0 and r.rdb$system_flag = 0 "
    "union "
    "select i.rdb$relation_name from rdb$indices i "
    "where i.rdb$unique_flag = 1 and i.rdb$statistics > 0 and i.rdb$statistics < 1.0 / %1");

int number(const QString &text, int unknown = -1)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : unknown;
}

}  // namespace

TableCatalog TableCatalog::read(Connection &connection, DbTransaction *within)
{
    TableCatalog catalog;
    QString current;
    Table *table = nullptr;
    int lastPosition = 0;
    for (const QStringList &row : connection.readMetadata(kCatalogSql, {}, within)) {
        const QString &relation = row.value(0);
        if (!table || relation != current) {
            current = relation;
            table = &catalog.tables_[relation];
            table->id = number(row.value(1));
            if (table->id >= 0)
                catalog.relationsById_.emplace(table->id, relation);
            lastPosition = -1;
        }
        if (row.value(2).isNull())
            continue;  // no columns
        const QString column = row.value(2).trimmed();
        const int position = number(row.value(3));
        // Positions in order, each once: a NULL or a repeated one leaves
        // the order to the server.
        if (position < 0 || position <= lastPosition)
            table->ordered = false;
        lastPosition = position;
        table->columns.push_back({column, number(row.value(4)), !row.value(5).isEmpty()});
        if (!row.value(6).isEmpty())
            catalog.booleanColumns_.emplace(relation, column);
    }
    return catalog;
}

const TableCatalog::Table *TableCatalog::find(const QString &relationName) const
{
    const auto it = tables_.find(relationName);
    return it == tables_.end() ? nullptr : &it->second;
}

bool TableCatalog::knownType(int type)
{
    switch (type) {
    case 7:    // SMALLINT
    case 8:    // INTEGER
    case 10:   // FLOAT
    case 12:   // DATE of dialect 3
    case 13:   // TIME
    case 14:   // CHAR
    case 16:   // BIGINT, and NUMERIC and DECIMAL of up to 18 digits
    case 23:   // BOOLEAN
    case 27:   // DOUBLE PRECISION
    case 35:   // TIMESTAMP, and DATE of dialect 1
    case 37:   // VARCHAR
    case 261:  // BLOB
        return true;
    default: return false;
    }
}

QStringList readLargeTables(Connection &connection, DbTransaction *within)
{
    QStringList tables;
    for (const QStringList &row : connection.readMetadata(kLargeTablesSql.arg(kLargeTableRows), {}, within))
        tables << row.value(0);
    return tables;
}

}  // namespace db
