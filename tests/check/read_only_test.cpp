/*
 * Runs the check on a filled database and compares a SHA-256 digest of the tables' contents from
 * before and after. Both digests are read over the fixture's own connection, so connect() must
 * come before the first one.
 */
#include "db/dataset.h"
#include "db/transaction.h"
#include "tests/check/check_fixture.h"
#include "tests/support/qt_printers.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

using checktest::CheckRun;

// A digest of every row of every user table, and of the table list itself,
// read apart from the check's own dataset (whose rendering follows the formats).
QByteArray contentDigest(db::Connection &connection)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList tables;
    connection.listTableNames(tables, false);
    // A read-only snapshot: all tables are read as they stood at one moment, and taking the digest
    // changes no rows itself.
    db::DbTransaction transaction(connection, {"read", "concurrency", "nowait"});
    db::Dataset rows;
    rows.setDatabase(&connection);
    rows.setTransaction(&transaction);
    for (const QString &table : tables) {
        hash.addData(table.toUtf8());
        rows.close();
        // The digest depends on the order of the rows, which SQL leaves open without "order by".
        // The first column is the primary key in both tables here, so the order is fixed.
        rows.selectSql = QStringList{"select * from " + table + " order by 1"};
        rows.open();
        for (; !rows.atEnd(); rows.next())
            for (int i = 0; i < rows.fieldCount(); ++i)
                hash.addData(
                    (rows.field(i).isNull() ? QStringLiteral("<null>") : rows.field(i).asString() + u'|').toUtf8());
    }
    return hash.result();
}

TEST_F(CheckRun, TheRunChangesNothing)
{
    platform::setCurrentFormatSettings(checktest::swedishFormats(false));
    database.execute({
        "create table ORDRAR (NR integer not null primary key, AKTID integer, LEVERERAD date, BELOPP numeric(9,2), "
        "TEXT varchar(30))",
        "execute block as declare i integer = 0; begin while (i < 500) do begin "
        "insert into ORDRAR values (:i, mod(:i, 3), cast('2014-01-01' as date) + :i / 24.0, :i * 1.5, 'rad ' || :i); "
        "i = i + 1; end end",
        "create table KUNDER (NR integer not null primary key, NAMN varchar(40), SKAPAD date)",
        "insert into KUNDER values (1, 'Åsa', '2014-06-05 09:30:00')",
    });
    connect();
    const QByteArray before = contentDigest(connection);
    run();
    // Makes sure that the run had plenty to report, as equal digests around an idle run would
    // prove little.
    ASSERT_GT(log.lines.size(), 100);
    EXPECT_EQ(contentDigest(connection), before);
}

}  // namespace
