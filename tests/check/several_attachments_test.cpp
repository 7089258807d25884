// A run through a server reads tables on several attachments at once: what
// it tells is the same as a run on one attachment tells, in the same order,
// also when a table fails in the middle of the run or a stop comes.

#include "check/check_job.h"
#include "check/check_runner.h"
#include "check/run_hold.h"
#include "db/connection.h"
#include "report/finding_lines.h"
#include "tests/support/core_application.h"
#include "tests/support/observed_client.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_listener.h"
#include "tests/support/run_events.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

using Status = check::RunOutcome::Status;
using fbtest::kEventWaitMs;
using fbtest::kStopBoundMs;

constexpr int kSeveral = 8;

// The events as a front end keeps them, with each table's number.
class NumberedListener : public fbtest::RecordingListener {
public:
    QList<int> numbers;
    void runStarted(int tableCount) override
    {
        numbers.clear();
        RecordingListener::runStarted(tableCount);
    }
    void tableStarted(int number, int tableCount, const QString &tableName) override
    {
        numbers << number;
        RecordingListener::tableStarted(number, tableCount, tableName);
    }
    // The events but for how many rows were read by when, which is the clock's.
    QStringList eventsButRows() const
    {
        QStringList kept = events;
        kept.removeAll(QStringLiteral("rows"));
        return kept;
    }
};

std::unique_ptr<db::Connection> observedConnectionTo(const fbtest::TestDatabase &database)
{
    auto connection = std::make_unique<db::Connection>(QStringLiteral("Form1.Database"));
    connection->libraryName = fbtest::ObservedClient::libraryName();
    connection->databaseName = database.connectionName();
    connection->connectParams.setPassword(database.password());
    connection->setConnected(true);
    return connection;
}

class SeveralAttachments : public testing::Test {
protected:
    void SetUp() override
    {
        const fbtest::TestServer server = fbtest::testServer();
        if (!server.available())
            GTEST_SKIP() << "no test server running";
        fbtest::TestDatabase::Options options;
        options.serverAddress = server.address;
        options.password = server.password;
        database = std::make_unique<fbtest::TestDatabase>(options);
    }

    // Twenty small tables T00 to T19 of three rows, a finding in row 1 of
    // every other one; tables of other keys between them; and BIG, whose
    // key's statistics say it is large, so that it is read alone.
    void makeTables(const QStringList &more = {})
    {
        QStringList statements;
        for (int i = 0; i < 20; ++i) {
            const QString name = QStringLiteral("T%1").arg(i, 2, 10, QChar(u'0'));
            statements
                << QStringLiteral("create table %1 (ID integer not null primary key, AKTID integer, D date)").arg(name)
                << QStringLiteral("insert into %1 values (1, %2, '2014-06-05 %3')")
                       .arg(name)
                       .arg(i)
                       .arg(i % 2 ? "09:30:00" : "10:30:00")
                << QStringLiteral("insert into %1 values (2, 2, '2014-06-05 14:00:00')").arg(name)
                << QStringLiteral("insert into %1 values (3, 3, null)").arg(name);
        }
        statements << "create table T05A (X integer, AKTID integer, D date, E date)"
                   << "insert into T05A values (1, 7, '2014-06-05 09:30:00', '2014-06-05 08:00:00')"
                   << "create table BIG (ID integer not null, D date)"
                   << "execute block as declare i integer = 0; begin while (i < 10001) do begin "
                      "insert into BIG values (:i, iif(:i = 5000, '2014-06-05 09:30:00', '2014-06-05')); "
                      "i = i + 1; end end"
                   << "alter table BIG add primary key (ID)";
        statements << more;
        database->execute(statements);
        database->disconnect();
    }

    // A run of the check with this many attachments; atEvent runs after
    // every event on the run's thread.
    using AtEvent = std::function<void(check::CheckJob &, NumberedListener &)>;

    void run(int attachments, NumberedListener &told, const AtEvent &atEvent = {},
             const std::function<void()> &meanwhile = {})
    {
        std::unique_ptr<db::Connection> connection = observedConnectionTo(*database);
        check::CheckJob job(*connection, platform::currentFormatSettings(), told,
                            check::ReadOptions{true, true, attachments});
        if (atEvent)
            told.atEvent = [&] { atEvent(job, told); };
        std::thread running([&] { job.run(); });
        if (meanwhile)
            meanwhile();
        running.join();
        told.atEvent = {};
    }

    // Read on one attachment and on several: the same lines, statements,
    // events, table numbers and outcome. On several, the first small
    // table is held until the others have read on, so that the tables
    // are read in another order than they are told.
    void expectTheSame(const AtEvent &atEvent = {})
    {
        NumberedListener one;
        run(1, one, atEvent);
        NumberedListener several;
        fbtest::ObservedClient client;
        ASSERT_TRUE(client.usable());
        check::RunHold hold(check::RunPoint::TableStart, QStringLiteral("T01"));
        bool readOn = false;
        run(kSeveral, several, atEvent, [&] {
            ASSERT_TRUE(hold.waitUntilReached(kEventWaitMs));
            const int prepared = client.prepares();
            readOn = fbtest::waitUntil([&] { return client.prepares() >= prepared + 5; }, kEventWaitMs);
            hold.release();
        });
        EXPECT_TRUE(readOn) << "no other attachment read a table while T01 was held";
        EXPECT_GE(client.attaches(), 3) << "the run read on one attachment";

        EXPECT_EQ(several.lines, one.lines);
        EXPECT_EQ(several.statements, one.statements);
        EXPECT_EQ(several.eventsButRows(), one.eventsButRows());
        EXPECT_EQ(several.numbers, one.numbers);
        EXPECT_EQ(several.outcome.status, one.outcome.status);
        EXPECT_EQ(several.outcome.error, one.outcome.error);
        EXPECT_EQ(several.outcome.failedTable, one.outcome.failedTable);
        EXPECT_EQ(several.outcome.tableCount, one.outcome.tableCount);
        EXPECT_EQ(several.outcome.tablesRead, one.outcome.tablesRead);
        EXPECT_EQ(several.outcome.findings, one.outcome.findings);
        if (one.outcome.status == Status::Done) {
            EXPECT_EQ(several.outcome.rows, one.outcome.rows);
        }
        last = one;
    }

    fbtest::ScopedFormats formats{fbtest::swedishFormats(false)};
    std::unique_ptr<fbtest::TestDatabase> database;
    NumberedListener last;
};

TEST_F(SeveralAttachments, TellWhatOneTellsInTheTablesOrder)
{
    makeTables();
    expectTheSame();
    EXPECT_EQ(last.outcome.status, Status::Done);
    EXPECT_EQ(last.outcome.tableCount, 22);
    QList<int> inOrder;
    for (int i = 1; i <= 22; ++i)
        inOrder << i;
    EXPECT_EQ(last.numbers, inOrder);
    // BIG's finding, T05A's two and one in every other small table.
    EXPECT_EQ(last.outcome.findings, 1 + 2 + 10);
    EXPECT_EQ(last.outcome.rows, 10001 + 1 + 20 * 3);
}

// T08 fails at its third row: the run ends at it, with the findings of the
// tables before it and what T08 told, and nothing of the tables after it,
// which the other attachments had read.
TEST_F(SeveralAttachments, EndAtATableThatFailsInTheMiddleAsOneDoes)
{
    makeTables({"alter table T08 add E computed by (cast(iif(ID = 3, 'no date', '2014-06-05 09:30:00') as date))"});
    expectTheSame();
    EXPECT_EQ(last.outcome.status, Status::Failed);
    EXPECT_EQ(last.outcome.failedTable, "T08");
    EXPECT_EQ(last.outcome.tablesRead, 10);  // BIG, T00 to T07 and T05A
    EXPECT_TRUE(last.outcome.error.contains("conversion error")) << last.outcome.error.toStdString();
    EXPECT_FALSE(last.lines.join(u'|').contains(u"T09")) << last.lines.join(u'|').toStdString();
    EXPECT_NE(last.lines.indexOf(QRegularExpression("^T07 .*")), -1) << last.lines.join(u'|').toStdString();
}

// A stop asked by whoever heard of the fifth finding: the same five findings.
TEST_F(SeveralAttachments, StopWhereOneStops)
{
    makeTables();
    expectTheSame([](check::CheckJob &job, NumberedListener &told) {
        if (told.events.last() == u"finding" && told.findings.size() == 5)
            job.requestStop();
    });
    EXPECT_EQ(last.outcome.status, Status::Stopped);
    EXPECT_EQ(last.findings.size(), 5);
}

// Every attachment waits in a fetch the server works on for hours (a
// computed date from a join of 3000 rows with itself three times over): a
// stop ends the calls of them all within the bound, and the run has told
// what one attachment would have, the findings of the table before them.
TEST_F(SeveralAttachments, AStopEndsTheCallOfEveryAttachment)
{
    QStringList statements{
        "create table A_SMALL (NR integer not null primary key, D date)",
        "execute block as declare i integer = 0; begin while (i < 3000) do begin "
        "insert into A_SMALL values (:i, '2014-06-05 09:30:00'); i = i + 1; end end",
    };
    for (int i = 0; i < 4; ++i)
        statements << QStringLiteral(
                          "create table S%1 (NR integer, D computed by ((select max(cast('2014-06-05 "
                          "09:30:00' as date)) from A_SMALL x, A_SMALL y, A_SMALL z)))")
                          .arg(i)
                   << QStringLiteral("insert into S%1 (NR) values (1)").arg(i);
    database->execute(statements);
    database->disconnect();

    fbtest::ensureCoreApplication();
    fbtest::ObservedClient client;
    ASSERT_TRUE(client.usable());
    check::CheckRunner runner;
    QStringList lines;
    report::FindingLines findingLines;
    check::RunOutcome outcome;
    bool ended = false;
    QObject::connect(&runner, &check::CheckRunner::findingsFound,
                     [&](const QList<check::Finding> &batch) { findingLines.append(batch, lines); });
    QObject::connect(&runner, &check::CheckRunner::runEnded, [&](const check::RunOutcome &result) {
        outcome = result;
        ended = true;
    });
    ASSERT_TRUE(runner.start(observedConnectionTo(*database), platform::currentFormatSettings(), {}, {},
                             check::ReadOptions{true, true, kSeveral}));
    // A_SMALL told, and the slow tables' fetches waiting on three attachments or more.
    ASSERT_TRUE(
        fbtest::waitUntil([&] { return lines.size() == 3001 && client.fetchesUnderWay("from S") >= 3; }, kEventWaitMs))
        << lines.size() << " lines; fewer than three attachments waited in a fetch at once";
    QElapsedTimer sinceStop;
    sinceStop.start();
    runner.stop();
    ASSERT_TRUE(fbtest::waitUntil([&] { return ended; }, kEventWaitMs));
    const qint64 stopMs = sinceStop.elapsed();
    std::printf("stopped %d attachments' fetches in %lld ms\n", kSeveral, static_cast<long long>(stopMs));
    EXPECT_LT(stopMs, kStopBoundMs);
    EXPECT_EQ(outcome.status, Status::Stopped);
    EXPECT_EQ(client.fetchesUnderWay("from S"), 0);
    ASSERT_EQ(lines.size(), 3001);
    EXPECT_TRUE(lines[0].startsWith(u"A_SMALL "));
    // The further attachments are closed with the run.
    EXPECT_TRUE(check::CheckRunner::waitForEveryRun(kEventWaitMs));
    EXPECT_EQ(check::CheckRunner::callsLeftBehind(), 0);
}

}  // namespace
