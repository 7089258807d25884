/*
 * Checks what a live connection reports about its tables: which names listTableNames gives, and
 * which result fields primaryKeyFields takes for a table's key. Each test first creates its tables
 * through the test database, then connects a set and compares the answers. The key lookup needs an
 * open query, because its answer is made of that query's fields.
 */
#include "tests/db/db_fixture.h"

#include <gtest/gtest.h>

namespace {

class Metadata : public testing::Test {
protected:
    // Declared before the set that is built from it, so it is also destroyed after it.
    fbtest::TestDatabase database;
    dbtest::ConnectionSet set{database};
};

TEST_F(Metadata, TableNamesAreUserTablesSortedAndTrimmed)
{
    database.execute({
        "create table B (X integer)",
        "create table A (X integer)",
        "create table X$Y (X integer)",
        "create view V (X) as select X from A",
    });
    set.connect();
    // The list starts with an entry so that a call that appended to it, rather than replacing its
    // contents, would fail.
    QStringList names{"stale entry"};
    set.connection.listTableNames(names, false);
    EXPECT_EQ(names, (QStringList{"A", "B", "X$Y"}));

    // With true the system tables come along with the user's own, but the view V still stays out.
    set.connection.listTableNames(names, true);
    EXPECT_TRUE(names.contains("RDB$RELATIONS"));
    EXPECT_TRUE(names.contains("A"));
    EXPECT_FALSE(names.contains("V"));
}

TEST(MetadataDialect3, QuotedNamesKeepTheirSpellingAndSortAsTheServerDoes)
{
    fbtest::TestDatabase::Options options;
    options.dialect = 3;
    fbtest::TestDatabase database(options);
    database.execute({
        "create table \"lower\" (X integer)",
        "create table \"A B\" (X integer)",
        "create table \"A\" (X integer)",
        "create table \"ÅÄÖ\" (X integer)",
    });
    dbtest::ConnectionSet set(database);
    set.connect();
    QStringList names;
    set.connection.listTableNames(names, false);
    // The order is by character code, with a name before its longer forms: "A", then "A B", then
    // "l" (0x6C), then "Å" (0xC5).
    EXPECT_EQ(names, (QStringList{"A", "A B", "lower", "ÅÄÖ"}));
}

TEST_F(Metadata, PrimaryKeyFieldsInKeyOrderNamedAsTheDatasetsFields)
{
    database.execute({
        "create table NOKEY (A integer)",
        "create table ONEKEY (ID integer not null primary key, AKTID integer)",
        "create table TWOKEY (A integer not null, B integer not null, primary key (A, B))",
        "create table THREEKEY (A integer not null, B integer not null, C integer not null, "
        "primary key (C, A, B))",
    });
    set.connect();
    // Key fields are joined by semicolons; an empty text means that the query offers no complete
    // key for the table.
    struct Case {
        QString table;
        QString sql;
        QString expected;
    } cases[] = {
        {"NOKEY", "select * from NOKEY", ""},
        {"ONEKEY", "select * from ONEKEY", "ID"},
        {"TWOKEY", "select * from TWOKEY", "A;B"},
        {"THREEKEY", "select * from THREEKEY", "C;A;B"},                 // key order, not column order
        {"ONEKEY", "select ID as NUMMER, AKTID from ONEKEY", "NUMMER"},  // the field's own name
        {"TWOKEY", "select A from TWOKEY", ""},                          // a key column without a field
        {"ONEKEY", "select AKTID as ID from ONEKEY", ""},                // same name, other column
        {"NOSUCH", "select * from ONEKEY", ""},
    };
    for (const Case &c : cases) {
        set.open(c.sql);
        EXPECT_EQ(set.query.primaryKeyFields(c.table), c.expected) << c.sql.toStdString();
    }
}

TEST_F(Metadata, KeyColumnsFoundOnceAreKeptForTheLifeOfTheProgram)
{
    database.execute(
        "create table KEYED (A integer not null, B integer not null, "
        "constraint PK_KEYED primary key (A))");
    {
        // A connection of its own does the first lookup, so the later answer through the fixture's
        // set shows that the key columns are kept beyond one connection.
        dbtest::ConnectionSet first(database);
        first.connect();
        first.open("select * from KEYED");
        ASSERT_EQ(first.query.primaryKeyFields("KEYED"), "A");
    }
    database.execute({
        "alter table KEYED drop constraint PK_KEYED",
        "alter table KEYED add constraint PK_KEYED primary key (B)",
    });
    set.connect();
    set.open("select * from KEYED");
    // The server's key is B by now, yet the kept column A is still the answer.
    EXPECT_EQ(set.query.primaryKeyFields("KEYED"), "A");
    // Matched anew to the fields at every call: without field A there is no key.
    set.open("select B from KEYED");
    EXPECT_EQ(set.query.primaryKeyFields("KEYED"), "");
}

}  // namespace
