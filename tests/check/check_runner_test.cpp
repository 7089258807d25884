#include "check/check_job.h"
#include "check/check_runner.h"
#include "check/run_hold.h"
#include "db/connection.h"
#include "report/finding_lines.h"
#include "tests/support/core_application.h"
#include "tests/support/observed_client.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_events.h"
#include "tests/support/slow_table.h"
#include "tests/support/recording_listener.h"
#include "tests/support/silent_server.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using check::RunHold;
using check::RunPoint;
using fbtest::kEventWaitMs;
using fbtest::kStopBoundMs;
using Status = check::RunOutcome::Status;

// What a runner's signals brought to the test's thread, in order, and the
// log a front end makes of it.
struct Received {
    QStringList events;
    QStringList lines;
    QList<check::Finding> findings;
    int findingBatches = 0;
    report::FindingLines findingLines;
    check::RunOutcome outcome;
    bool ended = false;
    QList<QThread *> threads;  // the threads the signals arrived on

    explicit Received(check::CheckRunner &runner)
    {
        auto note = [this](const QString &event) {
            events << event;
            threads << QThread::currentThread();
        };
        QObject::connect(&runner, &check::CheckRunner::runStarted, [this, note](int tables) {
            findingLines = {};
            note(QStringLiteral("started %1").arg(tables));
        });
        QObject::connect(&runner, &check::CheckRunner::tableStarted, [=](int number, int count, const QString &name) {
            note(QStringLiteral("table %1/%2 %3").arg(number).arg(count).arg(name));
        });
        QObject::connect(&runner, &check::CheckRunner::tableOpened,
                         [=](const QString &statement) { note(QStringLiteral("opened ") + statement.trimmed()); });
        QObject::connect(&runner, &check::CheckRunner::findingsFound, [this, note](const QList<check::Finding> &batch) {
            findings << batch;
            findingLines.append(batch, lines);
            ++findingBatches;
            note(QStringLiteral("findings"));
        });
        QObject::connect(&runner, &check::CheckRunner::runEnded, [this, note](const check::RunOutcome &result) {
            outcome = result;
            lines << report::closingLines(result);
            ended = true;
            note(QStringLiteral("ended"));
        });
    }

    // Events without the findings batches, whose number depends on timing.
    QStringList eventsWithoutFindings() const
    {
        QStringList kept;
        for (const QString &event : events)
            if (event != u"findings")
                kept << event;
        return kept;
    }
};

class Runner : public testing::Test {
protected:
    Runner()
    {
        fbtest::ensureCoreApplication();
        connection->databaseName = database.path();
    }

    void connect()
    {
        database.disconnect();
        connection->setConnected(true);
    }

    // The run takes the connection over.
    bool start(check::CheckRunner &runner)
    {
        return runner.start(std::move(connection), platform::currentFormatSettings());
    }

    // Takes the connection back from the run that ended.
    bool waitForEnd(check::CheckRunner &runner, Received &received, int ms = kEventWaitMs)
    {
        const bool ended = fbtest::waitUntil([&] { return received.ended; }, ms);
        if (ended)
            connection = runner.takeConnection();
        return ended && connection != nullptr;
    }

    // The log of the same check run on this thread, to compare with.
    QStringList linesOfAJobHere()
    {
        fbtest::RecordingListener listener;
        check::CheckJob job(*connection, platform::currentFormatSettings(), listener);
        job.run();
        return listener.lines;
    }

    fbtest::ScopedFormats formats{fbtest::swedishFormats(false)};
    fbtest::TestDatabase database;
    std::unique_ptr<db::Connection> connection = std::make_unique<db::Connection>(QStringLiteral("Form1.Database"));
};

TEST_F(Runner, RunsOffTheCallersThreadWhichStaysFreeAndHearsEverythingInOrder)
{
    database.execute({
        "create table A_LONG (NR integer not null primary key, D date)",
        "execute block as declare i integer = 0; begin while (i < 5) do begin "
        "insert into A_LONG values (:i, '2014-06-05'); i = i + 1; end end",
        "create table B_FEW (NR integer not null primary key, AKTID integer, D date)",
        "insert into B_FEW values (1, 7, '2014-06-05 09:30:00')",
        "insert into B_FEW values (2, 8, '2014-06-05 10:30:00')",
    });
    connect();
    check::CheckRunner runner;
    Received received(runner);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    // The run waits between its tables until this thread lets it go; were
    // it on this thread, it would not wait, and the test would say so.
    QThread *const here = QThread::currentThread();
    QThread *heldOn = nullptr;
    RunHold *self = nullptr;
    RunHold inTheMiddle(RunPoint::TableStart, QStringLiteral("B_FEW"), 1, [&] {
        heldOn = QThread::currentThread();
        if (heldOn == here)
            self->release();
    });
    self = &inTheMiddle;

    ASSERT_TRUE(start(runner));
    EXPECT_TRUE(runner.isRunning());
    EXPECT_FALSE(received.ended) << "start() waited for the run";
    // This thread's timers keep running while the run is in the middle.
    ASSERT_TRUE(fbtest::waitUntil([&] { return inTheMiddle.reached(); }, kEventWaitMs));
    const int ticksAtHold = ticks;
    EXPECT_TRUE(fbtest::waitUntil([&] { return ticks >= ticksAtHold + 3; }, kEventWaitMs));
    EXPECT_NE(heldOn, here);
    EXPECT_TRUE(runner.isRunning());
    EXPECT_FALSE(received.ended);
    inTheMiddle.release();
    ASSERT_TRUE(waitForEnd(runner, received));
    EXPECT_FALSE(runner.isRunning());

    EXPECT_EQ(received.outcome.status, Status::Done);
    EXPECT_EQ(received.outcome.rows, 7);
    EXPECT_EQ(received.outcome.tablesRead, 2);
    const QStringList events = received.eventsWithoutFindings();
    ASSERT_GE(events.size(), 6);
    EXPECT_EQ(events.mid(0, 3), (QStringList{"started 2", "table 1/2 A_LONG", "opened select * from A_LONG"}));
    EXPECT_EQ(events.mid(events.size() - 3), (QStringList{"table 2/2 B_FEW", "opened select * from B_FEW", "ended"}));
    EXPECT_EQ(received.events.last(), "ended");
    EXPECT_EQ(received.lines, linesOfAJobHere());
    ASSERT_EQ(received.findings.size(), 1);
    EXPECT_EQ(received.findings[0].keyNames[0], "NR");
    EXPECT_EQ(received.findings[0].keyValues[1], "7");
    EXPECT_EQ(received.findings[0].stored.isoText(), "2014-06-05T09:30:00");
    // Every signal arrived on this thread.
    for (QThread *thread : std::as_const(received.threads))
        EXPECT_EQ(thread, QThread::currentThread());
}

TEST_F(Runner, ASecondStartDuringARunIsRefused)
{
    database.execute({
        "create table T (NR integer, D date)",
        "insert into T values (1, '2014-06-05')",
    });
    connect();
    check::CheckRunner runner;
    Received received(runner);
    RunHold atT(RunPoint::TableStart, QStringLiteral("T"));
    ASSERT_TRUE(start(runner));
    ASSERT_TRUE(fbtest::waitUntil([&] { return atT.reached(); }, kEventWaitMs));
    // Refused, the connection stays with the caller.
    auto another = std::make_unique<db::Connection>();
    EXPECT_FALSE(runner.start(std::move(another), platform::currentFormatSettings()));
    EXPECT_NE(another, nullptr);
    EXPECT_FALSE(runner.attach(std::move(another), [](db::Connection &) {}));
    EXPECT_NE(another, nullptr);
    atT.release();
    ASSERT_TRUE(waitForEnd(runner, received));
    EXPECT_EQ(received.events.count(QStringLiteral("ended")), 1);
    EXPECT_EQ(received.lines, (QStringList{"Klar.", "Hittade inga felaktiga datum"}));
    // Once it has ended, the next one starts.
    received.ended = false;
    EXPECT_TRUE(start(runner));
    EXPECT_TRUE(waitForEnd(runner, received));
}

TEST_F(Runner, ManyFindingsArriveInBatchesAndInOrder)
{
    database.execute({
        "create table BIG (ID integer not null primary key, D date)",
        "execute block as declare i integer = 0; begin while (i < 500) do begin "
        "insert into BIG values (:i, '2014-06-05 09:30:00'); i = i + 1; end end",
    });
    connect();
    check::CheckRunner runner;
    Received received(runner);
    int rowEvents = 0;
    QObject::connect(&runner, &check::CheckRunner::rowsRead, [&] { ++rowEvents; });
    // This thread takes nothing until the run has found everything, as a
    // window too busy to look would.
    RunHold atTheEnd(RunPoint::RunEnd);
    ASSERT_TRUE(start(runner));
    ASSERT_TRUE(atTheEnd.waitUntilReached(kEventWaitMs));
    atTheEnd.release();
    ASSERT_TRUE(waitForEnd(runner, received));
    ASSERT_EQ(received.lines.size(), 502);
    EXPECT_EQ(received.findings.size(), 500);
    // Only another event between them splits the findings: the rows read.
    EXPECT_LE(received.findingBatches, rowEvents + 1) << "findings came one by one";
    EXPECT_EQ(received.lines, linesOfAJobHere());
}

TEST_F(Runner, FormatsChangedDuringARunApplyFromTheNextTable)
{
    database.execute({
        "create table A (D date)",
        "create table B (D date)",
        "insert into A values ('2014-06-05 09:30:00')",
        "insert into B values ('2014-06-05 09:30:00')",
    });
    connect();
    check::CheckRunner runner;
    Received received(runner);
    // Set while the run holds at A, whose formats it has taken.
    RunHold atA(RunPoint::TableStart, QStringLiteral("A"));
    ASSERT_TRUE(start(runner));
    ASSERT_TRUE(fbtest::waitUntil([&] { return atA.reached(); }, kEventWaitMs));
    runner.setFormats(fbtest::swedishFormats(true));  // 09:30:00: 19 characters, no finding
    atA.release();
    ASSERT_TRUE(waitForEnd(runner, received));
    // A's finding under the formats of the start, none in B.
    ASSERT_EQ(received.lines.size(), 3);
    EXPECT_TRUE(received.lines[0].startsWith(u"A "));
    EXPECT_TRUE(received.lines[1].endsWith(u" D=2014-06-05 9:30:00"));
    EXPECT_EQ(received.lines[2], "Klar.");
    EXPECT_EQ(received.outcome.timeFormat, "hh:mm:ss");
}

TEST_F(Runner, StopEndsARunWithinASecondAlsoInTheMiddleOfAFetch)
{
    fbtest::addSlowTable(database);
    fbtest::ObservedClient client;
    ASSERT_TRUE(client.usable());
    connection->libraryName = fbtest::ObservedClient::libraryName();
    connect();
    check::CheckRunner runner;
    Received received(runner);
    ASSERT_TRUE(start(runner));
    ASSERT_TRUE(fbtest::waitUntil([&] { return client.fetchesUnderWay("from B_SLOW") > 0; }, kEventWaitMs))
        << "the run never fetched from the slow table";
    QElapsedTimer sinceStop;
    sinceStop.start();
    runner.stop();
    ASSERT_TRUE(waitForEnd(runner, received));
    const qint64 stopMs = sinceStop.elapsed();
    EXPECT_LT(stopMs, kStopBoundMs);
    std::printf("stopped in %lld ms\n", static_cast<long long>(stopMs));
    EXPECT_EQ(client.fetchesUnderWay("from B_SLOW"), 0);
    EXPECT_EQ(received.outcome.status, Status::Stopped);
    EXPECT_EQ(received.lines.size(), 3001);  // the small table's lines stay
    EXPECT_FALSE(received.lines.contains(QStringLiteral("Klar.")));
    // The attachment stays usable: the cancel does not reach into the next run.
    EXPECT_FALSE(connection->isLost());
    database.execute("delete from B_SLOW");
    received.ended = false;
    ASSERT_TRUE(start(runner));
    ASSERT_TRUE(waitForEnd(runner, received));
    EXPECT_EQ(received.outcome.status, Status::Done) << received.outcome.error.toStdString();
}

TEST_F(Runner, DestroyedDuringARunItStopsTheRunFirst)
{
    fbtest::addSlowTable(database);
    fbtest::ObservedClient client;
    ASSERT_TRUE(client.usable());
    connection->libraryName = fbtest::ObservedClient::libraryName();
    connect();
    {
        check::CheckRunner runner;
        Received received(runner);
        ASSERT_TRUE(start(runner));
        ASSERT_TRUE(fbtest::waitUntil([&] { return client.fetchesUnderWay("from B_SLOW") > 0; }, kEventWaitMs));
    }
    // The slow table's fetch lasts hours: its run has ended only because
    // the runner stopped it, and waited for it.
    EXPECT_TRUE(check::CheckRunner::waitForEveryRun(0));
    EXPECT_EQ(client.fetchesUnderWay("from B_SLOW"), 0);
    // The run gave its attachment back as it ended: the database takes the next one.
    check::CheckRunner again;
    Received received(again);
    database.execute("delete from B_SLOW");
    connection = std::make_unique<db::Connection>(QStringLiteral("Form1.Database"));
    connection->databaseName = database.path();
    connect();
    ASSERT_TRUE(start(again));
    ASSERT_TRUE(waitForEnd(again, received));
    EXPECT_EQ(received.outcome.status, Status::Done) << received.outcome.error.toStdString();
}

// A receiver that turns the event loop in a slot (a modal box does) gets
// nothing more until it returns: no event of the run in between, and the
// end only after the rest of the batch it was in.
TEST_F(Runner, AReceiverThatTurnsTheEventLoopGetsNothingMoreUntilItReturns)
{
    database.execute({
        "create table A (NR integer not null primary key, D date)",
        "insert into A values (1, '2014-06-05 09:30:00')",
        "create table B (NR integer not null primary key, D date)",
        "insert into B values (1, '2014-06-05 09:30:00')",
    });
    connect();
    check::CheckRunner runner;
    Received received(runner);
    // The run waits before B until the slot turns its loop; it then goes
    // on, and ends, while the slot waits.
    RunHold beforeB(RunPoint::TableStart, QStringLiteral("B"));
    bool waited = false;
    bool runEndedWhileWaiting = false;
    qsizetype eventsWhileWaiting = -1;
    QObject::connect(&runner, &check::CheckRunner::findingsFound, [&](const QList<check::Finding> &) {
        if (std::exchange(waited, true))
            return;
        const qsizetype before = received.events.size();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!check::CheckRunner::waitForEveryRun(0))
                return;
            runEndedWhileWaiting = true;
            poll.stop();
            // Everything the run told is queued: the runner would hand it
            // over within a batch's time, were it to do so now.
            QTimer::singleShot(2 * check::CheckRunner::kBatchMs, &loop, &QEventLoop::quit);
        });
        poll.start(5);
        QTimer::singleShot(kEventWaitMs, &loop, &QEventLoop::quit);
        beforeB.release();
        loop.exec();
        eventsWhileWaiting = received.events.size() - before;
    });
    ASSERT_TRUE(start(runner));
    ASSERT_TRUE(waitForEnd(runner, received));
    ASSERT_TRUE(waited);
    EXPECT_TRUE(runEndedWhileWaiting);
    EXPECT_EQ(eventsWhileWaiting, 0) << received.events.join(" | ").toStdString();
    EXPECT_EQ(received.events.count(QStringLiteral("ended")), 1);
    EXPECT_EQ(received.events.last(), "ended") << received.events.join(" | ").toStdString();
    ASSERT_EQ(received.lines.size(), 5);
    EXPECT_TRUE(received.lines[0].startsWith(u"A "));
    EXPECT_TRUE(received.lines[2].startsWith(u"B "));
    EXPECT_EQ(received.lines[4], "Klar.");
    EXPECT_EQ(received.outcome.status, Status::Done);
}

// A stop that reaches the run inside a fetch ends it with the cancelled
// call's error; the rows the run had read of that table still count.
TEST_F(Runner, AStopThatCancelsAFetchKeepsTheRowsOfTheTableReadSoFar)
{
    database.execute({
        "create table H (N integer)",
        "execute block as declare i integer = 0; begin while (i < 3000) do begin "
        "insert into H values (:i); i = i + 1; end end",
        // Every row a finding; the first five at once, the sixth computed by
        // a join that takes the engine hours: the fetch of that row is where
        // the stop finds the run.
        "create table S (NR integer, D computed by (iif(NR < 5, cast('2014-06-05 09:30:00' as date), "
        "(select max(cast('2014-06-05 09:30:00' as date)) from H x, H y, H z))))",
        "execute block as declare i integer = 0; begin while (i < 10) do begin "
        "insert into S (NR) values (:i); i = i + 1; end end",
    });
    fbtest::ObservedClient client;
    ASSERT_TRUE(client.usable());
    connection->libraryName = fbtest::ObservedClient::libraryName();
    connect();
    check::CheckRunner runner;
    Received received(runner);
    ASSERT_TRUE(start(runner));
    ASSERT_TRUE(fbtest::waitUntil([&] { return received.findings.size() == 5 && client.fetchesUnderWay("from S") > 0; },
                                  kEventWaitMs))
        << received.findings.size() << " findings";
    runner.stop();
    ASSERT_TRUE(waitForEnd(runner, received));
    EXPECT_EQ(received.outcome.status, Status::Stopped);
    EXPECT_EQ(received.findings.size(), 5);
    // The five rows the run read of S.
    EXPECT_EQ(received.outcome.rows, 5);
}

// A connection to a server that takes the connection and never answers;
// its client gives up after two seconds.
std::unique_ptr<db::Connection> connectionTo(const fbtest::SilentServer &server)
{
    auto connection = std::make_unique<db::Connection>(QStringLiteral("Form1.Database"));
    connection->databaseName = server.databaseName();
    connection->connectParams.setPassword(QStringLiteral("x"));
    connection->parameters << QStringLiteral("isc_dpb_connect_timeout=2");
    return connection;
}

void attachHere(db::Connection &connection)
{
    connection.setConnected(true);
}

// Nothing can cancel an attach: a stop leaves it to the client, and the
// run ends at once without its connection. The attach ends alone once the
// client gives up.
TEST(RunnerWhileAttaching, AStopEndsTheRunAtOnce)
{
    fbtest::ensureCoreApplication();
    fbtest::ScopedFormats formats{fbtest::swedishFormats(false)};
    for (const bool attachAlone : {false, true}) {
        const char *name = attachAlone ? "an attach alone" : "the check's attach";
        fbtest::SilentServer server;
        ASSERT_TRUE(server.listening());
        check::CheckRunner runner;
        Received received(runner);
        bool attaching = false;
        QObject::connect(&runner, &check::CheckRunner::attaching, [&] { attaching = true; });
        ASSERT_TRUE(attachAlone ? runner.attach(connectionTo(server), attachHere)
                                : runner.start(connectionTo(server), platform::currentFormatSettings(), attachHere))
            << name;
        ASSERT_TRUE(fbtest::waitUntil([&] { return attaching; }, kEventWaitMs)) << name;
        // The client has connected and waits for the server's answer.
        ASSERT_TRUE(fbtest::waitUntil([&] { return server.hasClient(); }, kEventWaitMs)) << name;
        QElapsedTimer sinceStop;
        sinceStop.start();
        runner.stop();
        ASSERT_TRUE(fbtest::waitUntil([&] { return received.ended; }, kEventWaitMs)) << name;
        const qint64 stopMs = sinceStop.elapsed();
        std::printf("%s stopped in %lld ms\n", name, static_cast<long long>(stopMs));
        EXPECT_LT(stopMs, kStopBoundMs) << name;
        EXPECT_EQ(received.outcome.status, Status::Stopped) << name;
        EXPECT_TRUE(received.events.filter(u"started ").isEmpty()) << name;  // the run never began
        EXPECT_FALSE(runner.isRunning()) << name;
        EXPECT_EQ(runner.takeConnection(), nullptr) << name;
        EXPECT_EQ(check::CheckRunner::callsLeftBehind(), 1) << name;
        // The process's end would find the attach's thread in the client.
        EXPECT_FALSE(check::CheckRunner::waitForEveryRun(0)) << name;
        EXPECT_TRUE(fbtest::waitUntil([] { return check::CheckRunner::callsLeftBehind() == 0; }, kEventWaitMs))
            << name << ": the attach left behind never ended";
        EXPECT_TRUE(check::CheckRunner::waitForEveryRun(check::CheckRunner::kEndWaitMs)) << name;
        EXPECT_EQ(received.events.count(QStringLiteral("ended")), 1) << name;
    }
}

// Destroyed while its run attaches, the runner does not wait for the client.
TEST(RunnerWhileAttaching, DestroyedItDoesNotWait)
{
    fbtest::ensureCoreApplication();
    fbtest::ScopedFormats formats{fbtest::swedishFormats(false)};
    fbtest::SilentServer server;
    ASSERT_TRUE(server.listening());
    QElapsedTimer clock;
    {
        check::CheckRunner runner;
        ASSERT_TRUE(runner.start(connectionTo(server), platform::currentFormatSettings(), attachHere));
        ASSERT_TRUE(fbtest::waitUntil([&] { return server.hasClient(); }, kEventWaitMs));
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), kStopBoundMs);
    // The client still waits: the runner went without it.
    EXPECT_EQ(check::CheckRunner::callsLeftBehind(), 1);
    EXPECT_TRUE(fbtest::waitUntil([] { return check::CheckRunner::callsLeftBehind() == 0; }, kEventWaitMs));
}

}  // namespace
