#pragma once

#include "db/date_time_value.h"
#include "tests/db/db_fixture.h"
#include "tests/support/test_database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <set>
#include <vector>

namespace checktest {

// A dialect-1 database with one table T (ID integer, D date, which dialect 1
// makes a timestamp) whose values reach every month, weekday and day of the
// month (1 to 31), every hour of both clocks, minutes and seconds of one and
// two digits, fractions of a second alone, the years 1 to 9999 at every
// change in their number of digits, and NULL. Rows are read back through the
// program's own db layer, so a value is what the engine stores.
class TimestampTable {
public:
    struct Row {
        int id = 0;
        bool isNull = false;
        db::DateTimeValue value;
    };

    TimestampTable() : database_(options()), set_(database_.path())
    {
        QStringList inserts;
        int id = 0;
        int clock = 0;
        const int minutesAndSeconds[] = {0, 9, 10, 59};
        // Ten-thousandths: milliseconds of one to three digits, each with a fraction of its own.
        const int fractions[] = {0, 5, 55, 505, 5005, 9999, 1};
        auto add = [&](int year, int month, int day, int hour, int minute, int second, int fraction) {
            inserts << QString::asprintf("insert into T values (%d, '%04d-%02d-%02d %02d:%02d:%02d.%04d');", ++id, year,
                                         month, day, hour, minute, second, fraction);
        };
        for (const int year : {1, 9, 10, 99, 100, 999, 1000, 2024, 9999}) {
            for (int month = 1; month <= 12; ++month) {
                for (const int day : {1, 2, 9, 10, 11, 28, 29, 30, 31}) {
                    if (!QDate(year, month, day).isValid())
                        continue;  // no such date
                    add(year, month, day, 0, 0, 0, 0);
                    add(year, month, day, 0, 0, 0, 5000);  // a fraction of a second alone
                    // Every hour with every minute and second above, in turn over the dates.
                    for (int n = 0; n < 3; ++n, ++clock)
                        add(year, month, day, clock % 24, minutesAndSeconds[clock / 24 % 4],
                            minutesAndSeconds[clock / 96 % 4], fractions[clock % 7]);
                }
            }
        }
        database_.execute("create table T (ID integer not null primary key, D date)");
        // A block may name the table 255 times, and stays below the 64 KB statement limit.
        for (qsizetype at = 0; at < inserts.size(); at += 200)
            database_.execute("execute block as begin " + inserts.mid(at, 200).join(u' ') + " end");
        database_.execute(QString::asprintf("insert into T values (%d, null)", ++id));
        database_.disconnect();

        set_.connect();
        set_.open("select ID, D from T order by ID");
        for (; !set_.query.atEnd(); set_.query.next()) {
            Row row;
            row.id = set_.query.field(0).asString().toInt();
            row.isNull = set_.query.field(1).isNull();
            if (!row.isNull)
                row.value = set_.query.field(1).asDateTimeValue();
            rows_.push_back(row);
        }
        set_.query.close();
    }

    const std::vector<Row> &rows() const { return rows_; }
    fbtest::TestDatabase &database() { return database_; }

    // The IDs of "select ID from T where <condition>", run by the engine.
    std::set<int> select(const QString &condition)
    {
        std::set<int> ids;
        set_.open("select ID from T where " + condition);
        for (; !set_.query.atEnd(); set_.query.next())
            ids.insert(set_.query.field(0).asString().toInt());
        set_.query.close();
        return ids;
    }

private:
    static fbtest::TestDatabase::Options options()
    {
        fbtest::TestDatabase::Options o;
        o.dialect = 1;
        return o;
    }

    fbtest::TestDatabase database_;
    dbtest::ConnectionSet set_;
    std::vector<Row> rows_;
};

// A test suite's one TimestampTable, made by the first of its tests that
// runs, so that a failure to make it fails that test.
template <class TestBase>
class WithTimestampTable : public TestBase {
protected:
    void SetUp() override
    {
        if (!table)
            table = std::make_unique<TimestampTable>();
    }
    static void TearDownTestSuite() { table.reset(); }
    static inline std::unique_ptr<TimestampTable> table;
};

}  // namespace checktest
