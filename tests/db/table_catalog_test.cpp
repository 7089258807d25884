#include "db/database_name.h"
#include "db/table_catalog.h"
#include "tests/db/db_fixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using db::TableCatalog;

// The columns as the catalog lists them, and as "select *" describes them.
QStringList catalogColumns(const TableCatalog &catalog, const QString &table)
{
    QStringList names;
    if (const TableCatalog::Table *known = catalog.find(table))
        for (const TableCatalog::Column &column : known->columns)
            names << column.name;
    return names;
}

QStringList selectAllColumns(dbtest::ConnectionSet &set, const QString &table)
{
    set.query.close();
    set.query.selectSql = QStringList{"select * from " + table};
    set.query.prepare();
    QStringList names;
    for (int i = 0; i < set.query.fieldCount(); ++i)
        names << set.query.fieldName(i);
    return names;
}

// One statement tells every table's columns in the order "select *" gives
// them (also after a column was added and another moved), their types, the
// keys in key order and the boolean domains, as the statements of their
// own do.
TEST(TableCatalogTest, TellsWhatTheStatementsOfTheirOwnTell)
{
    fbtest::TestDatabase database;
    database.execute({
        "create domain DBOOLEAN as smallint",
        "create table ORDERS (B integer not null, A integer not null, WHEN_ date, NAME varchar(20), "
        "FLAG DBOOLEAN, primary key (A, B))",
        "alter table ORDERS add LATER date",
        "alter table ORDERS alter LATER position 2",
        "create table PLAIN (X integer, T double precision, C computed by (X + 1))",
        "create view V (X) as select X from PLAIN",
    });
    dbtest::ConnectionSet set(database);
    set.connect();
    set.transaction.start();
    const TableCatalog catalog = TableCatalog::read(set.connection, &set.transaction);

    for (const QString table : {"ORDERS", "PLAIN", "V"})
        EXPECT_EQ(catalogColumns(catalog, table), selectAllColumns(set, table)) << table.toStdString();
    const TableCatalog::Table *orders = catalog.find("ORDERS");
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(orders->ordered);
    EXPECT_FALSE(orders->computed);
    EXPECT_EQ(orders->keyColumns, (QStringList{"A", "B"}));
    EXPECT_EQ(orders->keyColumns, set.connection.primaryKeyColumns("ORDERS", &set.transaction));
    std::vector<std::pair<QString, int>> types;
    for (const TableCatalog::Column &column : orders->columns)
        types.emplace_back(column.name, column.type);
    // A DATE of dialect 1 is a timestamp.
    EXPECT_EQ(types, (std::vector<std::pair<QString, int>>{
                         {"B", 8}, {"LATER", 35}, {"A", 8}, {"WHEN_", 35}, {"NAME", 37}, {"FLAG", 7}}));
    EXPECT_TRUE(catalog.booleanColumns().count({"ORDERS", "FLAG"}));
    for (const auto &[relation, column] : catalog.booleanColumns())
        EXPECT_TRUE(relation == u"ORDERS" || relation.contains(u'$')) << relation.toStdString();
    EXPECT_TRUE(set.connection.isBooleanColumn("ORDERS", "FLAG", &set.transaction));

    const TableCatalog::Table *plain = catalog.find("PLAIN");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->computed);
    EXPECT_TRUE(plain->keyColumns.isEmpty());
    EXPECT_EQ(catalog.find("NOSUCH"), nullptr);
    // System tables are there too, by id as the engine counts their reads.
    ASSERT_NE(catalog.find("RDB$RELATIONS"), nullptr);
    EXPECT_EQ(catalog.relationsById().at(catalog.find("RDB$RELATIONS")->id), "RDB$RELATIONS");
    EXPECT_EQ(catalog.relationsById().at(orders->id), "ORDERS");
}

// Large: a unique index that counts more than 10,000 keys, or a second
// pointer page of data; a table whose key was made while it was empty
// counts none until its statistics are taken anew.
TEST(TableCatalogTest, TellsWhichTablesAreLarge)
{
    fbtest::TestDatabase database;
    const QString fill =
        "execute block as declare i integer = 0; begin while (i < %2) do begin "
        "insert into %1 values (:i, 'some text that fills the row up'); i = i + 1; end end";
    database.execute({
        "create table KEYED (ID integer not null, T varchar(40))",
        fill.arg("KEYED").arg(10001),
        "alter table KEYED add primary key (ID)",
        "create table FEW (ID integer not null, T varchar(40))",
        fill.arg("FEW").arg(9000),
        "alter table FEW add primary key (ID)",
        "create table KEYED_EMPTY (ID integer not null primary key, T varchar(40))",
        fill.arg("KEYED_EMPTY").arg(20000),
        "create table UNKEYED (ID integer, T varchar(40))",
        fill.arg("UNKEYED").arg(400000),
    });
    dbtest::ConnectionSet set(database);
    set.connect();
    const TableCatalog catalog = TableCatalog::read(set.connection);
    auto large = [&](const char *table) { return catalog.find(table) && catalog.find(table)->large; };
    EXPECT_TRUE(large("KEYED"));
    EXPECT_FALSE(large("FEW"));
    EXPECT_FALSE(large("KEYED_EMPTY"));
    EXPECT_TRUE(large("UNKEYED"));
    EXPECT_FALSE(large("RDB$RELATIONS"));
}

struct NameCase {
    const char *name;
    bool server;
};

TEST(DatabaseName, NamesAServerWhereTheClientGoesThroughANetwork)
{
    const NameCase cases[] = {
        {"/data/tovek.fdb", false},
        {"tovek", false},
        {"C:\\Tovek\\TOVEK.FDB", false},
        {"c:/tovek/tovek.fdb", false},
        {"xnet://C:\\Tovek\\TOVEK.FDB", false},
        {"/data/a:b.fdb", false},
        {"./a:b.fdb", false},
        {"", false},
        {"server:/data/tovek.fdb", true},
        {"server:C:\\Tovek\\TOVEK.FDB", true},
        {"127.0.0.1/3050:/data/tovek.fdb", true},
        {"localhost:tovek", true},
        {"[::1]/3050:/data/tovek.fdb", true},
        {"inet://server:3050/data/tovek.fdb", true},
        {"INET4://server/tovek", true},
        {"wnet://server/tovek", true},
        {"\\\\server\\C:\\Tovek\\TOVEK.FDB", true},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(db::namesServer(QString::fromUtf8(c.name)), c.server) << c.name;
}

}  // namespace
