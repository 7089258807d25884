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

void expectFields(const db::Dataset &dataset, const std::vector<Expected> &expected)
{
    ASSERT_EQ(dataset.FieldCount(), int(expected.size()));
    for (int i = 0; i < dataset.FieldCount(); ++i) {
        const db::Field &field = dataset.Fields(i);
        const Expected &e = expected[std::size_t(i)];
        EXPECT_EQ(field.FieldName(), e.field);
        EXPECT_EQ(int(field.DataType()), int(e.type)) << e.field.toStdString();
        EXPECT_EQ(field.AsString(), e.text) << e.field.toStdString();
    }
}

class DecimalPoint : public testing::Test {
protected:
    void SetUp() override
    {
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
    database.execute({
        "create domain D_BOOLEAN as smallint",
        "create domain YESNO_boolean_FLAG as integer",
        "create table T (S smallint, I integer, N92 numeric(9,2), N41 numeric(4,1), N152 numeric(15,2), "
        "F float, DP double precision, C char(10), V varchar(40), D date, B D_BOOLEAN, B2 YESNO_BOOLEAN_FLAG)",
        "insert into T values (-7, 2147483647, -1234567.50, 12.5, 100.00, 1.1, 0.1, 'abc', "
        "'Åsa Öberg  ', '5-JUN-2014 13:45:07', 1, 0)",
        "insert into T values (null, null, null, null, null, null, null, null, null, null, null, null)",
    });
    dbtest::ConnectionSet set(database.path());
    set.connect();
    set.open("select * from T");
    expectFields(set.qryKoll, {
                                  {"S", db::ftSmallint, "-7"},
                                  {"I", db::ftInteger, "2147483647"},
                                  {"N92", db::ftBCD, "-1234567.5"},
                                  {"N41", db::ftBCD, "12.5"},
                                  {"N152", db::ftFloat, "100"},  // dialect 1 keeps wide numerics as doubles
                                  {"F", db::ftFloat, "1.10000002384186"},
                                  {"DP", db::ftFloat, "0.1"},
                                  {"C", db::ftString, "abc"},
                                  {"V", db::ftString, "Åsa Öberg"},
                                  {"D", db::ftDateTime, "2014-06-05 13:45:07"},
                                  {"B", db::ftBoolean, "True"},
                                  {"B2", db::ftBoolean, "False"},
                              });
    set.qryKoll.Next();
    ASSERT_FALSE(set.qryKoll.Eof());
    for (int i = 0; i < set.qryKoll.FieldCount(); ++i) {
        EXPECT_TRUE(set.qryKoll.Fields(i).IsNull());
        EXPECT_EQ(set.qryKoll.Fields(i).AsString(), "") << set.qryKoll.FieldName(i).toStdString();
    }
    set.qryKoll.Next();
    EXPECT_TRUE(set.qryKoll.Eof());
}

TEST_F(DialectOne, BlobsAreTypedButNotReadAsText)
{
    fbtest::TestDatabase database;
    database.execute({"create table T (M blob sub_type 1, B blob)", "insert into T values ('memo', null)"});
    dbtest::ConnectionSet set(database.path());
    set.connect();
    set.open("select * from T");
    EXPECT_EQ(int(set.qryKoll.Fields(0).DataType()), int(db::ftMemo));
    EXPECT_EQ(int(set.qryKoll.Fields(1).DataType()), int(db::ftBlob));
    EXPECT_THROW(set.qryKoll.Fields(0).AsString(), db::DatabaseError);
    EXPECT_EQ(set.qryKoll.Fields(1).AsString(), "");  // NULL
}

TEST_F(DecimalPoint, KeyValuesFollowTheProcessDecimalSeparator)
{
    fbtest::TestDatabase database;
    database.execute({"create table T (N numeric(9,2))", "insert into T values (12.5)"});
    dbtest::ConnectionSet set(database.path());
    set.connect();
    set.open("select * from T");
    EXPECT_EQ(set.qryKoll.Fields(0).AsString(), "12.5");
    platform::setDecimalSeparator(u',');
    EXPECT_EQ(set.qryKoll.Fields(0).AsString(), "12,5");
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
    dbtest::ConnectionSet set(database.path());
    set.connect();
    set.open("select * from T");
    expectFields(set.qryKoll, {
                                  {"BI", db::ftLargeint, "-9223372036854775808"},
                                  {"N184", db::ftBCD, "12345678901234.6"},  // 15 significant digits
                                  {"DE", db::ftBCD, "-0.5"},
                                  {"D", db::ftDate, "2014-06-05"},
                                  {"TI", db::ftTime, "13:45:07"},
                                  {"TS", db::ftDateTime, "2014-06-05"},  // half a second past midnight
                                  {"BO", db::ftBoolean, "True"},
                                  {"C", db::ftString, "ö"},
                              });
    const db::DateTimeValue time = set.qryKoll.Fields(4).AsDateTimeValue();
    EXPECT_EQ(time.millisecond, 123);
    const db::DateTimeValue stamp = set.qryKoll.Fields(5).AsDateTimeValue();
    EXPECT_EQ(stamp.millisecond, 500);
    EXPECT_FALSE(stamp.hasTimeOfDay());
}

TEST_F(DialectOne, FieldLookupIgnoresCase)
{
    fbtest::TestDatabase database;
    database.execute({"create table T (ORDERNO integer, AKTID integer)", "insert into T values (512, 77)"});
    dbtest::ConnectionSet set(database.path());
    set.connect();
    set.open("select * from T");
    int index = -1;
    EXPECT_TRUE(set.qryKoll.FieldExist("aktid", index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(set.qryKoll.FieldByName("OrderNo").AsString(), "512");
    EXPECT_FALSE(set.qryKoll.FieldExist("NOSUCH", index));
    try {
        set.qryKoll.FieldByName("NOSUCH");
        FAIL() << "no error";
    } catch (const db::DatabaseError &error) {
        EXPECT_EQ(error.message(), "Form1.qryKoll: Field 'NOSUCH' not found");
    }
}

}  // namespace
