#include "db/table_catalog.h"

#include "db/connection.h"

#include <algorithm>

namespace db {

namespace {

// One row per column of every relation, system ones included (the boolean
// domains and the ids are the connection's for any dataset), a relation
// without columns as one row of NULLs ("C"); one per column of a primary key
// ("K"); one per large table ("L"). The positions are sorted here: the
// statement can only compare them as text.
const QString kCatalogSql = QStringLiteral(
    "select 'C', r.rdb$relation_name, cast(r.rdb$relation_id as varchar(6)), rf.rdb$field_name, "
    "cast(rf.rdb$field_position as varchar(6)), cast(f.rdb$field_type as varchar(6)), "
    "iif(f.rdb$dimensions is null, '', 'A'), iif(rf.rdb$field_source containing 'BOOLEAN', 'B', ''), "
    "iif(f.rdb$computed_blr is null, '', 'X') "
    "from rdb$relations r "
    "left join rdb$relation_fields rf on rf.rdb$relation_name = r.rdb$relation_name "
    "left join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "union all "
    "select 'K', c.rdb$relation_name, '', s.rdb$field_name, cast(s.rdb$field_position as varchar(6)), '', '', '', '' "
    "from rdb$relation_constraints c join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
    "where c.rdb$constraint_type = 'PRIMARY KEY' "
    "union all "
    "select 'L', r.rdb$relation_name, '', '', '', '', '', '', '' "
    "from rdb$pages p join rdb$relations r on r.rdb$relation_id = p.rdb$relation_id "
    "where p.rdb$page_type = 4 and p.rdb$page_sequence > 0 "
    "union all "
    "select 'L', i.rdb$relation_name, '', '', '', '', '', '', '' from rdb$indices i "
    "where i.rdb$unique_flag = 1 and i.rdb$statistics > 0 and i.rdb$statistics < 1.0 / %1 "
    "order by 2");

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
    // Per relation: its columns and its key's, with their positions.
    std::map<QString, std::vector<std::pair<int, Column>>> columns;
    std::map<QString, std::vector<std::pair<int, QString>>> keys;
    for (const QStringList &row : connection.readMetadata(kCatalogSql.arg(kLargeTableRows), {}, within)) {
        const QString &kind = row.value(0);
        const QString &relation = row.value(1);
        Table &table = catalog.tables_[relation];
        if (kind == u"L") {
            table.large = true;
            continue;
        }
        const int position = number(row.value(4));
        const QString column = row.value(3).trimmed();
        if (kind == u"K") {
            keys[relation].emplace_back(position, column);
            continue;
        }
        table.id = number(row.value(2));
        if (table.id >= 0)
            catalog.relationsById_.emplace(table.id, relation);
        if (row.value(3).isNull())
            continue;  // no columns
        // A NULL position leaves the order to the server.
        if (position < 0)
            table.ordered = false;
        columns[relation].emplace_back(position, Column{column, number(row.value(5)), !row.value(6).isEmpty()});
        if (!row.value(7).isEmpty())
            catalog.booleanColumns_.emplace(relation, column);
        if (!row.value(8).isEmpty())
            table.computed = true;
    }
    auto byPosition = [](const auto &a, const auto &b) { return a.first < b.first; };
    for (auto &[relation, list] : columns) {
        std::stable_sort(list.begin(), list.end(), byPosition);
        Table &table = catalog.tables_[relation];
        for (std::size_t i = 0; i < list.size(); ++i) {
            // A position twice leaves the order to the server too.
            if (i > 0 && list[i].first == list[i - 1].first)
                table.ordered = false;
            table.columns.push_back(std::move(list[i].second));
        }
    }
    for (auto &[relation, list] : keys) {
        std::stable_sort(list.begin(), list.end(), byPosition);
        for (const auto &[position, column] : list)
            catalog.tables_[relation].keyColumns << column;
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

}  // namespace db
