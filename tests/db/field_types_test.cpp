/*
 * Checks how column types of the engine come out as db::FieldType and as text. A test stores
 * values with literal SQL, reads them back through a ConnectionSet and compares them, in the wider
 * tests through expectFields. The texts depend on the process-wide decimal separator, so the
 * shared fixture sets a point and restores the old settings afterwards. DialectOne and
 * DialectThree are aliases of that one fixture and merely group the tests: the dialect of a
 * database comes from its options.
 */
#include "db/database_error.h"
#include "platform/format_settings.h"
#include "tests/db/db_fixture.h"

#include <gtest/gtest.h>

namespace {

struct Expected {
    QString field;
    db::FieldType type;
    QString text;
};

// Compares the current row with the expected fields, in the order of the select's columns.
void expectFields(const db::Dataset &dataset, const std::vector<Expected> &expected)
{
    // Stops before the loop can index past the end of the expected list. An ASSERT in a helper
    // leaves the helper alone, so the calling test goes on.
    ASSERT_EQ(dataset.fieldCount(), int(expected.size()));
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        const db::Field &field = dataset.field(i);
        const Expected &e = expected[std::size_t(i)];
        EXPECT_EQ(field.fieldName(), e.field);
        // Compared as int so that a failure prints readable numbers.
        EXPECT_EQ(int(field.dataType()), int(e.type)) << e.field.toStdString();
        EXPECT_EQ(field.asString(), e.text) << e.field.toStdString();
    }
}

class DecimalPoint : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the separator is changed, or TearDown would restore the point instead
        // of the old setting.
        saved_ = platform::currentFormatSettings();
        platform::setDecimalSeparator(u'.');
    }
    void TearDown() override { platform::setCurrentFormatSettings(saved_); }
    platform::FormatSettings saved_;
};

using DialectOne = DecimalPoint;

TEST_F(DialectOne, EveryColumnTypeAsText)
{
    fbtest::TestDatabase database;
    // S and B are both smallint underneath, yet are expected as Smallint and Boolean: what sets
    // them apart is the domain. The second domain has the word in the middle of its name, and the
    // engine stores the unquoted name in capitals.
    database.execute({
        "create domain D_BOOLEAN as smallint",
        "create domain YESNO_boolean_FLAG as integer",
        "create table T (S smallint, I integer, N92 numeric(9,2), N41 numeric(4,1), N152 numeric(15,2), "
        "F float, DP double precision, C char(10), V varchar(40), D date, B D_BOOLEAN, B2 YESNO_BOOLEAN_FLAG)",
        "insert into T values (-7, 2147483647, -1234567.50, 12.5, 100.00, 1.1, 0.1, 'abc', "
        "'Åsa Öberg  ', '5-JUN-2014 13:45:07', 1, 0)",
        "insert into T values (null, null, null, null, null, null, null, null, null, null, null, null)",
    });
    dbtest::ConnectionSet set(database);
    set.connect();
    set.open("select * from T");
    // Trailing blanks go from both the padded char(10) and the varchar, which was stored with two
    // of its own. 1.1 has no exact single-precision form, and the nearest one, shown with 15
    // significant digits, is 1.10000002384186.
    expectFields(set.query, {
                                {"S", db::FieldType::Smallint, "-7"},
                                {"I", db::FieldType::Integer, "2147483647"},
                                {"N92", db::FieldType::Bcd, "-1234567.5"},
                                {"N41", db::FieldType::Bcd, "12.5"},
                                {"N152", db::FieldType::Float, "100"},  // dialect 1 keeps wide numerics as doubles
                                {"F", db::FieldType::Float, "1.10000002384186"},
                                {"DP", db::FieldType::Float, "0.1"},
                                {"C", db::FieldType::String, "abc"},
                                {"V", db::FieldType::String, "Åsa Öberg"},
                                {"D", db::FieldType::DateTime, "2014-06-05 13:45:07"},
                                {"B", db::FieldType::Boolean, "True"},
                                {"B2", db::FieldType::Boolean, "False"},
                            });
    // The second row is NULL in every column, and whatever the type, the text must then be empty.
    set.query.next();
    ASSERT_FALSE(set.query.atEnd());
    for (int i = 0; i < set.query.fieldCount(); ++i) {
        EXPECT_TRUE(set.query.field(i).isNull());
        EXPECT_EQ(set.query.field(i).asString(), "") << set.query.fieldName(i).toStdString();
    }
    set.query.next();
    EXPECT_TRUE(set.query.atEnd());
}

TEST_F(DialectOne, BlobsAreTypedButNotReadAsText)
{
    fbtest::TestDatabase database;
    database.execute({"create table T (M blob sub_type 1, B blob)", "insert into T values ('memo', null)"});
    dbtest::ConnectionSet set(database);
    set.connect();
    set.open("select * from T");
    EXPECT_EQ(int(set.query.field(0).dataType()), int(db::FieldType::Memo));
    EXPECT_EQ(int(set.query.field(1).dataType()), int(db::FieldType::Blob));
    // A memo with a value refuses to be read as text, whereas the NULL blob on the next line gives
    // an empty text and no error.
    EXPECT_THROW(set.query.field(0).asString(), db::DatabaseError);
    EXPECT_EQ(set.query.field(1).asString(), "");  // NULL
}

TEST_F(DecimalPoint, KeyValuesFollowTheProcessDecimalSeparator)
{
    fbtest::TestDatabase database;
    database.execute({"create table T (N numeric(9,2))", "insert into T values (12.5)"});
    dbtest::ConnectionSet set(database);
    set.connect();
    set.open("select * from T");
    EXPECT_EQ(set.query.field(0).asString(), "12.5");
    // Changed after the row was read, with no new fetch: the text is formed when asString is
    // called, so the same field now gives a comma.
    platform::setDecimalSeparator(u',');
    EXPECT_EQ(set.query.field(0).asString(), "12,5");
}

using DialectThree = DecimalPoint;

TEST_F(DialectThree, ReadThroughADialectOneConnection)
{
    fbtest::TestDatabase::Options options;
    options.dialect = 3;
    fbtest::TestDatabase database(options);
    database.execute({
        "create table T (BI bigint, N184 numeric(18,4), DE decimal(18,2), D date, TI time, TS timestamp, "
        "BO boolean, C char(5) character set ISO8859_1)",
        "insert into T values (-9223372036854775808, 12345678901234.5670, -0.50, '2014-06-05', '13:45:07.1234', "
        "'2014-06-05 00:00:00.5', true, 'ö')",
    });
    dbtest::ConnectionSet set(database);
    set.connect();
    set.open("select * from T");
    // 12345678901234.5670 has 18 significant digits. Kept to 15, the fourteen before the point
    // leave room for one after it, and .567 becomes .6.
    expectFields(set.query, {
                                {"BI", db::FieldType::Largeint, "-9223372036854775808"},
                                {"N184", db::FieldType::Bcd, "12345678901234.6"},  // 15 significant digits
                                {"DE", db::FieldType::Bcd, "-0.5"},
                                {"D", db::FieldType::Date, "2014-06-05"},
                                {"TI", db::FieldType::Time, "13:45:07"},
                                {"TS", db::FieldType::DateTime, "2014-06-05"},  // half a second past midnight
                                {"BO", db::FieldType::Boolean, "True"},
                                {"C", db::FieldType::String, "ö"},
                            });
    // The text of TI above has no fraction, but the value keeps it: .1234 seconds gives 123
    // milliseconds.
    const db::DateTimeValue time = set.query.field(4).asDateTimeValue();
    EXPECT_EQ(time.millisecond, 123);
    // At 00:00:00.5 the hour, minute and second are zero, so the value counts as having no time of
    // day and its text is the date alone, although the 500 milliseconds are still there.
    const db::DateTimeValue stamp = set.query.field(5).asDateTimeValue();
    EXPECT_EQ(stamp.millisecond, 500);
    EXPECT_FALSE(stamp.hasTimeOfDay());
}

TEST_F(DialectOne, FieldLookupIgnoresCase)
{
    fbtest::TestDatabase database;
    database.execute({"create table T (ORDERNO integer, AKTID integer)", "insert into T values (512, 77)"});
    dbtest::ConnectionSet set(database);
    set.connect();
    set.open("select * from T");
    // Starts at -1, which is no column, so the 1 checked below must have been set by hasField.
    int index = -1;
    EXPECT_TRUE(set.query.hasField("aktid", index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(set.query.fieldByName("OrderNo").asString(), "512");
    EXPECT_FALSE(set.query.hasField("NOSUCH", index));
    try {
        set.query.fieldByName("NOSUCH");
        FAIL() << "no error";
    } catch (const db::DatabaseError &error) {
        // The message names the dataset as well as the field that was asked for.
        EXPECT_EQ(error.message(), "Form1.qryKoll: Field 'NOSUCH' not found");
    }
}

}  // namespace
