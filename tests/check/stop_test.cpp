#include "check/check_job.h"
#include "check/check_runner.h"
#include "check/run_hold.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "report/finding_lines.h"
#include "platform/os.h"
#include "tests/support/core_application.h"
#include "tests/support/observed_client.h"
#include "tests/support/own_server.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_listener.h"
#include "tests/support/kernel_waits.h"
#include "tests/support/run_events.h"
#include "tests/support/slow_table.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

using check::RunHold;
using check::RunPoint;
using fbtest::kEventWaitMs;
using fbtest::kStopBoundMs;

QString firstValue(db::Connection &connection, const QString &sql)
{
    db::DbTransaction transaction(connection, {"read", "read_committed", "rec_version", "nowait"});
    db::Dataset dataset;
    dataset.setDatabase(&connection);
    dataset.setTransaction(&transaction);
    dataset.selectSql = QStringList{sql};
    dataset.open();
    return dataset.atEnd() ? QString() : dataset.field(0).asString();
}

// A server that stops answering in the middle of a run: the client waits
// for bytes that never come. A stop still ends the run within a second, the
// attachment is cut, and the server ends the attachment and its transaction
// once it runs again.
TEST(Stop, AServerFrozenInTheMiddleOfARun)
{
    fbtest::ensureCoreApplication();
    const QString state = QDir(fbtest::scratchFolder())
                              .filePath(QStringLiteral("server-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    fbtest::OwnServer server(state);
    ASSERT_TRUE(server.started());
    fbtest::ScopedFormats formats(fbtest::swedishFormats(false));

    fbtest::TestDatabase::Options options;
    options.serverAddress = server.address();
    options.password = server.password();
    fbtest::TestDatabase database(options);
    database.execute({
        "create table A_FEW (NR integer not null primary key, D date)",
        "insert into A_FEW values (1, '2014-06-05 09:30:00')",
        "create table B_NEXT (NR integer not null primary key, D date)",
        "insert into B_NEXT values (1, '2014-06-05 09:30:00')",
    });
    database.disconnect();

    auto connection = std::make_unique<db::Connection>(QStringLiteral("Form1.Database"));
    connection->databaseName = database.connectionName();
    connection->connectParams.setPassword(server.password());
    connection->setConnected(true);
    const QString attachmentId = firstValue(*connection, "select current_connection from rdb$database");

    check::CheckRunner runner;
    QStringList lines;
    report::FindingLines findingLines;
    check::RunOutcome outcome;
    bool ended = false;
    QObject::connect(&runner, &check::CheckRunner::findingsFound,
                     [&](const QList<check::Finding> &batch) { findingLines.append(batch, lines); });
    QObject::connect(&runner, &check::CheckRunner::runEnded, [&](const check::RunOutcome &result) {
        outcome = result;
        lines << report::closingLines(result);
        ended = true;
    });
    // The server freezes once A_FEW is read and told (another attachment of
    // the run may read it while B_NEXT waits to begin): whatever the run
    // sends next waits for an answer.
    std::atomic<long> runThread{0};
    RunHold beforeB(RunPoint::TableStart, QStringLiteral("B_NEXT"), 1, [&] { runThread = fbtest::currentThreadId(); });
    ASSERT_TRUE(runner.start(std::move(connection), platform::currentFormatSettings()));
    ASSERT_TRUE(fbtest::waitUntil([&] { return beforeB.reached() && lines.size() == 2; }, kEventWaitMs));
    server.freeze();
    beforeB.release();
    const bool waiting = fbtest::waitUntil([&] { return fbtest::waitsToReceive(runThread); }, kEventWaitMs);
    QElapsedTimer sinceStop;
    sinceStop.start();
    runner.stop();
    const bool endedInTime = fbtest::waitUntil([&] { return ended; }, kEventWaitMs);
    const qint64 stopMs = sinceStop.elapsed();
    server.thaw();
    ASSERT_TRUE(waiting) << "the run's thread never waited for the server";
    ASSERT_TRUE(endedInTime);
    std::printf("stopped in %lld ms against a frozen server\n", static_cast<long long>(stopMs));
    EXPECT_LT(stopMs, kStopBoundMs);
    EXPECT_EQ(outcome.status, check::RunOutcome::Status::Stopped);
    // A_FEW's header and finding; nothing of B_NEXT, no "Klar.".
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"A_FEW "));
    connection = runner.takeConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->isLost());

    // The server, running again, has ended the cut attachment and its transaction.
    db::Connection observer(QStringLiteral("observer"));
    observer.databaseName = database.connectionName();
    observer.connectParams.setPassword(server.password());
    observer.setConnected(true);
    const QString left =
        QStringLiteral("select count(*) from mon$transactions where mon$attachment_id = %1").arg(attachmentId);
    const bool gone = fbtest::waitUntil([&] { return firstValue(observer, left) == u"0"; }, kEventWaitMs);
    EXPECT_TRUE(gone) << "the frozen run's transaction is still open on the server";
}

}  // namespace

namespace {

using Status = check::RunOutcome::Status;

// A test database, on the test run's server or opened directly, and a
// connection to it as the program makes one.
struct Attachment {
    const char *name;
    bool throughServer;
};

const Attachment kAttachments[] = {{"embedded", false}, {"through the server", true}};

std::unique_ptr<fbtest::TestDatabase> makeDatabase(const Attachment &attachment)
{
    fbtest::TestDatabase::Options options;
    if (attachment.throughServer) {
        const fbtest::TestServer server = fbtest::testServer();
        if (!server.available())
            return nullptr;
        options.serverAddress = server.address;
        options.password = server.password;
    }
    return std::make_unique<fbtest::TestDatabase>(options);
}

std::unique_ptr<db::Connection> connectionTo(const fbtest::TestDatabase &database,
                                             const QString &libraryName = platform::defaultClientLibraryName())
{
    auto connection = std::make_unique<db::Connection>(QStringLiteral("Form1.Database"));
    connection->libraryName = libraryName;
    connection->databaseName = database.connectionName();
    if (!database.password().isEmpty())
        connection->connectParams.setPassword(database.password());
    connection->setConnected(true);
    return connection;
}

// A runner destroyed in the middle of a run waits for the run's thread:
// when the runner is gone, so is the run's attachment, and no run's thread
// is left in the client for the process's end to meet.
TEST(Stop, ARunnerDestroyedDuringARunLeavesNothingInTheClient)
{
    fbtest::ensureCoreApplication();
    fbtest::ScopedFormats formats(fbtest::swedishFormats(false));
    for (const Attachment &attachment : kAttachments) {
        const std::unique_ptr<fbtest::TestDatabase> database = makeDatabase(attachment);
        if (!database) {
            ADD_FAILURE() << attachment.name << ": no test server running";
            continue;
        }
        fbtest::addSlowTable(*database);
        fbtest::ObservedClient client;
        ASSERT_TRUE(client.usable());
        std::unique_ptr<db::Connection> connection = connectionTo(*database, fbtest::ObservedClient::libraryName());
        const QString attachmentId = firstValue(*connection, "select current_connection from rdb$database");
        const std::unique_ptr<db::Connection> observer = connectionTo(*database);
        const QString stillThere =
            QStringLiteral("select count(*) from mon$attachments where mon$attachment_id = %1").arg(attachmentId);
        ASSERT_EQ(firstValue(*observer, stillThere), "1") << attachment.name;
        {
            check::CheckRunner runner;
            ASSERT_TRUE(runner.start(std::move(connection), platform::currentFormatSettings())) << attachment.name;
            // Inside the slow table's fetch, which lasts hours.
            ASSERT_TRUE(fbtest::waitUntil([&] { return client.fetchesUnderWay("from B_SLOW") > 0; }, kEventWaitMs))
                << attachment.name;
        }
        EXPECT_TRUE(check::CheckRunner::waitForEveryRun(0)) << attachment.name;
        EXPECT_EQ(firstValue(*observer, stillThere), "0") << attachment.name << ": the run's attachment outlived it";
    }
}

// The cancels of a stop are client calls, which may wait (here each waits
// three seconds before it reaches the client, as against a server slow to
// take it): the runner's thread, the window's, neither sends one nor waits
// on one, also when it hands over formats while a cancel waits.
TEST(Stop, TheRunnersThreadNeitherSendsNorWaitsOnACancel)
{
    fbtest::ensureCoreApplication();
    fbtest::ScopedFormats formats(fbtest::swedishFormats(false));
    constexpr int kCancelMs = 3000;
    fbtest::ObservedClient client(kCancelMs);
    ASSERT_TRUE(client.usable());
    fbtest::TestDatabase database;
    fbtest::addSlowTable(database);

    check::CheckRunner runner;
    check::RunOutcome outcome;
    bool ended = false;
    QObject::connect(&runner, &check::CheckRunner::runEnded, [&](const check::RunOutcome &result) {
        outcome = result;
        ended = true;
    });
    ASSERT_TRUE(
        runner.start(connectionTo(database, fbtest::ObservedClient::libraryName()), platform::currentFormatSettings()));
    ASSERT_TRUE(fbtest::waitUntil([&] { return client.fetchesUnderWay("from B_SLOW") > 0; }, kEventWaitMs))
        << "the run never fetched from the slow table";
    QElapsedTimer clock;
    clock.start();
    runner.stop();
    const qint64 stopMs = clock.elapsed();
    const bool cancelWaited = fbtest::waitUntil([&] { return client.cancelsUnderWay() > 0; }, kEventWaitMs);
    clock.restart();
    runner.setFormats(fbtest::swedishFormats(true));
    runner.stop();
    const qint64 formatsMs = clock.elapsed();
    ASSERT_TRUE(fbtest::waitUntil([&] { return ended; }, kEventWaitMs));
    std::printf("stop returned in %lld ms, formats and a second stop in %lld ms\n", static_cast<long long>(stopMs),
                static_cast<long long>(formatsMs));
    // Each would take the cancel's three seconds, were it to wait on one;
    // half of that leaves a loaded machine its time.
    EXPECT_LT(stopMs, kCancelMs / 2);
    EXPECT_TRUE(cancelWaited) << "no cancel reached the client";
    EXPECT_LT(formatsMs, kCancelMs / 2);
    EXPECT_EQ(outcome.status, Status::Stopped);
    EXPECT_GT(client.cancels(), 0);
    EXPECT_EQ(client.cancelsFromThisThread(), 0);
}

// For an end that cannot go back to the event loop (the display gone), every
// run is stopped and waited for within a bound. A run whose client call
// outlasts the bound is told and left alone (here each cancel waits three
// seconds in the client); once it has ended, its attachment is closed, also
// while its end still waits for the event loop.
TEST(Stop, AnEndWithoutTheEventLoopWaitsForEveryRunWithinABound)
{
    fbtest::ensureCoreApplication();
    fbtest::ScopedFormats formats(fbtest::swedishFormats(false));
    fbtest::ObservedClient client(3000);
    ASSERT_TRUE(client.usable());
    fbtest::TestDatabase database;
    fbtest::addSlowTable(database);
    std::unique_ptr<db::Connection> connection = connectionTo(database, fbtest::ObservedClient::libraryName());
    const QString attachmentId = firstValue(*connection, "select current_connection from rdb$database");
    const std::unique_ptr<db::Connection> observer = connectionTo(database);
    const QString stillThere =
        QStringLiteral("select count(*) from mon$attachments where mon$attachment_id = %1").arg(attachmentId);

    check::CheckRunner runner;
    bool ended = false;
    QObject::connect(&runner, &check::CheckRunner::runEnded, [&] { ended = true; });
    ASSERT_TRUE(runner.start(std::move(connection), platform::currentFormatSettings()));
    ASSERT_TRUE(fbtest::waitUntil([&] { return client.fetchesUnderWay("from B_SLOW") > 0; }, kEventWaitMs));
    // No turn of the event loop from here until the end is checked.
    EXPECT_FALSE(check::CheckRunner::endEveryRun(500)) << "the run cannot have ended yet";
    EXPECT_EQ(firstValue(*observer, stillThere), "1");
    EXPECT_TRUE(check::CheckRunner::endEveryRun(30000));
    EXPECT_FALSE(ended);
    EXPECT_EQ(firstValue(*observer, stillThere), "0") << "the ended run's attachment is still open";
    // The end still arrives, without the connection.
    ASSERT_TRUE(fbtest::waitUntil([&] { return ended; }, kEventWaitMs));
    EXPECT_EQ(runner.takeConnection(), nullptr);
    EXPECT_GT(client.cancels(), 0);
}

// The attachment keeps the tables by id and the BOOLEAN columns, each read
// by a query of its own. A stop that cancels such a query leaves its cache
// to be read again, not empty: the next run on the same attachment writes
// the BOOLEAN key as True/False and counts every row the engine walked, also
// those the prefilter held back. The query is made to wait until cancelled:
// another attachment holds an uncommitted change of the system table it
// reads, and it reads in a transaction that waits for such changes.
TEST(Stop, ACacheWhoseQueryWasCancelledIsReadAgainByTheNextRun)
{
    fbtest::ScopedFormats formats(fbtest::swedishFormats(false));
    for (const Attachment &attachment : kAttachments) {
        const std::unique_ptr<fbtest::TestDatabase> database = makeDatabase(attachment);
        if (!database) {
            ADD_FAILURE() << attachment.name << ": no test server running";
            continue;
        }
        // Two findings at 09:30 (B false, then true) among 1000 rows.
        database->execute({
            "create domain D_BOOLEAN as smallint",
            "create table T (B D_BOOLEAN not null, NR integer not null, D date, primary key (B, NR))",
            "execute block as declare i integer = 0; begin while (i < 1000) do begin "
            "insert into T values (mod(:i, 2), :i, "
            "iif(:i < 2, cast('2014-06-05 09:30:00' as date), cast('2014-06-05 10:30:00' as date))); "
            "i = i + 1; end end",
        });
        database->disconnect();
        const std::unique_ptr<db::Connection> connection = connectionTo(*database);
        const std::unique_ptr<db::Connection> holder = connectionTo(*database);
        const struct {
            const char *cache;
            const char *heldChange;
            std::function<void(db::DbTransaction &)> query;
        } caches[] = {
            {"tables by id", "comment on table T is 'held'",
             [&](db::DbTransaction &waiting) { connection->recordsRead(&waiting); }},
            {"BOOLEAN columns", "comment on column T.B is 'held'",
             [&](db::DbTransaction &waiting) {
                 connection->isBooleanColumn(QStringLiteral("T"), QStringLiteral("B"), &waiting);
             }},
        };
        for (const auto &cache : caches) {
            db::DbTransaction held(*holder, {"write", "read_committed", "rec_version", "nowait"});
            held.start();
            db::Statement(holder->api(), holder->attachment(), held.handle(), cache.heldChange, 1)
                .execute(held.handle());
            db::DbTransaction waiting(*connection, {"read", "read_committed", "no_rec_version", "wait"});
            waiting.start();
            // A cancel meets the query only while it runs: asked again until it has ended.
            std::atomic<bool> queryEnded{false};
            std::thread stopper([&] {
                while (!queryEnded) {
                    QThread::msleep(50);
                    connection->cancelOperation(db::Connection::Cancel::Raise);
                }
            });
            EXPECT_THROW(cache.query(waiting), db::DatabaseError) << attachment.name << ", " << cache.cache;
            queryEnded = true;
            stopper.join();
            connection->cancelOperation(db::Connection::Cancel::Disable);
            connection->cancelOperation(db::Connection::Cancel::Enable);
            waiting.rollbackQuietly();
            held.rollbackQuietly();
        }
        fbtest::RecordingListener log;
        check::CheckJob job(*connection, platform::currentFormatSettings(), log);
        job.run();
        EXPECT_EQ(log.outcome.status, Status::Done) << attachment.name << ": " << log.outcome.error.toStdString();
        EXPECT_EQ(log.outcome.rows, 1000) << attachment.name;
        ASSERT_EQ(log.findings.size(), 2) << attachment.name;
        EXPECT_EQ(log.findings[0].keyNames[0], "B") << attachment.name;
        EXPECT_EQ(log.findings[0].keyValues[0], "False") << attachment.name;
        EXPECT_EQ(log.findings[1].keyValues[0], "True") << attachment.name;
    }
}

}  // namespace
