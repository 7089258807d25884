#include "check/check_runner.h"
#include "check/run_hold.h"
#include "db/connection.h"
#include "tests/support/core_application.h"
#include "tests/support/qt_printers.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

using check::RunHold;
using check::RunPoint;
using Status = check::RunOutcome::Status;

// Generous waits for things that take milliseconds: only a fault reaches them.
constexpr int kLongMs = 60000;

// What a runner told, one word each, and how its run ended.
struct Told {
    QStringList events;
    int findings = 0;
    check::RunOutcome outcome;
    bool ended = false;

    explicit Told(check::CheckRunner &runner)
    {
        QObject::connect(&runner, &check::CheckRunner::attaching, [this] { events << "attaching"; });
        QObject::connect(&runner, &check::CheckRunner::runStarted, [this](int) { events << "started"; });
        QObject::connect(&runner, &check::CheckRunner::tableStarted,
                         [this](int, int, const QString &name) { events << "table " + name; });
        QObject::connect(&runner, &check::CheckRunner::tableOpened,
                         [this](const QString &statement) { events << "opened " + statement.trimmed(); });
        QObject::connect(&runner, &check::CheckRunner::findingsFound,
                         [this](const QList<check::Finding> &batch) { findings += int(batch.size()); });
        QObject::connect(&runner, &check::CheckRunner::runEnded, [this](const check::RunOutcome &result) {
            outcome = result;
            ended = true;
            events << "ended";
        });
    }
};

// Tables A and B, three rows each, every row a finding under the formats.
class Holds : public testing::Test {
protected:
    Holds()
    {
        fbtest::ensureCoreApplication();
        database.execute({
            "create table A (NR integer not null primary key, D date)",
            "create table B (NR integer not null primary key, D date)",
            "execute block as declare i integer = 0; begin while (i < 3) do begin "
            "insert into A values (:i, '2014-06-05 09:30:00'); insert into B values (:i, '2014-06-05 09:30:00'); "
            "i = i + 1; end end",
        });
        database.disconnect();
    }

    // A connection for a run that attaches on its own thread.
    std::unique_ptr<db::Connection> connection() const
    {
        auto made = std::make_unique<db::Connection>(QStringLiteral("Form1.Database"));
        made->databaseName = database.path();
        return made;
    }

    bool start(check::CheckRunner &runner)
    {
        return runner.start(connection(), platform::currentFormatSettings(),
                            [](db::Connection &c) { c.setConnected(true); });
    }

    fbtest::ScopedFormats formats{fbtest::swedishFormats(false)};
    fbtest::TestDatabase database;
};

// Each point holds the run where it says, until it is released: what the
// run told until then has arrived, and nothing after it.
TEST_F(Holds, EachPointHoldsTheRunThereUntilReleased)
{
    const struct {
        const char *name;
        RunPoint point;
        QString table;
        qint64 rows;
        QStringList toldWhileHeld;
        int findingsWhileHeld;
    } rows[] = {
        {"attach", RunPoint::Attach, {}, 1, {"attaching"}, 0},
        {"table start",
         RunPoint::TableStart,
         "B",
         1,
         {"attaching", "started", "table A", "opened select * from A", "table B"},
         3},
        {"row fetch",
         RunPoint::RowFetch,
         "B",
         2,
         {"attaching", "started", "table A", "opened select * from A", "table B", "opened select * from B"},
         5},
        {"run end",
         RunPoint::RunEnd,
         {},
         1,
         {"attaching", "started", "table A", "opened select * from A", "table B", "opened select * from B"},
         6},
    };
    for (const auto &row : rows) {
        check::CheckRunner runner;
        Told told(runner);
        RunHold hold(row.point, row.table, row.rows);
        ASSERT_TRUE(start(runner)) << row.name;
        ASSERT_TRUE(fbtest::waitUntil(
            [&] {
                return hold.reached() && told.events == row.toldWhileHeld && told.findings == row.findingsWhileHeld;
            },
            kLongMs))
            << row.name << ": " << told.events.join(" | ").toStdString() << ", " << told.findings << " findings";
        EXPECT_TRUE(runner.isRunning()) << row.name;
        hold.release();
        ASSERT_TRUE(fbtest::waitUntil([&] { return told.ended; }, kLongMs)) << row.name;
        EXPECT_EQ(told.outcome.status, Status::Done) << row.name;
        EXPECT_EQ(told.findings, 6) << row.name;
        EXPECT_EQ(told.events.last(), "ended") << row.name;
    }
}

// A stop ends a hold as it ends a call that waits, and the run ends as a
// stopped run ends there; one held at its end has read everything. The
// attach is the exception: nothing cancels one, so the stop leaves it
// behind, held, until it is released.
TEST_F(Holds, AStopEndsAHoldExceptAtTheAttach)
{
    const struct {
        const char *name;
        RunPoint point;
        QString table;
        Status status;
        int findings;
    } rows[] = {
        {"table start", RunPoint::TableStart, "B", Status::Stopped, 3},
        {"row fetch", RunPoint::RowFetch, "B", Status::Stopped, 4},
        {"run end", RunPoint::RunEnd, {}, Status::Done, 6},
        {"attach", RunPoint::Attach, {}, Status::Stopped, 0},
    };
    for (const auto &row : rows) {
        check::CheckRunner runner;
        Told told(runner);
        RunHold hold(row.point, row.table, 1);
        ASSERT_TRUE(start(runner)) << row.name;
        ASSERT_TRUE(fbtest::waitUntil([&] { return hold.reached(); }, kLongMs)) << row.name;
        runner.stop();
        ASSERT_TRUE(fbtest::waitUntil([&] { return told.ended; }, kLongMs)) << row.name;
        EXPECT_EQ(told.outcome.status, row.status) << row.name;
        EXPECT_EQ(told.findings, row.findings) << row.name;
        const bool attach = row.point == RunPoint::Attach;
        EXPECT_EQ(check::CheckRunner::callsLeftBehind(), attach ? 1 : 0) << row.name;
        EXPECT_EQ(runner.takeConnection() == nullptr, attach) << row.name;
        hold.release();
        EXPECT_TRUE(check::CheckRunner::waitForEveryRun(kLongMs)) << row.name;
        EXPECT_EQ(check::CheckRunner::callsLeftBehind(), 0) << row.name;
    }
}

// A hold takes the first run that reaches it and no other; one released
// before any run came lets every run pass. reached is called on the run's
// thread, before the hold says that a run is there.
TEST_F(Holds, OnlyTheFirstRunThatComesIsHeldAndItIsToldOnTheRunsThread)
{
    QThread *toldOn = nullptr;
    bool reachedWhenTold = true;
    RunHold *self = nullptr;
    RunHold hold(RunPoint::TableStart, "A", 1, [&] {
        toldOn = QThread::currentThread();
        reachedWhenTold = self->reached();
    });
    self = &hold;
    RunHold passed(RunPoint::TableStart, "B");
    passed.release();
    for (int run = 1; run <= 2; ++run) {
        check::CheckRunner runner;
        Told told(runner);
        ASSERT_TRUE(start(runner)) << run;
        if (run == 1) {
            ASSERT_TRUE(hold.waitUntilReached(kLongMs));
            EXPECT_NE(toldOn, nullptr);
            EXPECT_NE(toldOn, QThread::currentThread());
            EXPECT_FALSE(reachedWhenTold);
            hold.release();
        }
        ASSERT_TRUE(fbtest::waitUntil([&] { return told.ended; }, kLongMs)) << run;
        EXPECT_EQ(told.outcome.status, Status::Done) << run;
        EXPECT_EQ(told.findings, 6) << run;
        EXPECT_FALSE(passed.reached()) << run;
    }
}

}  // namespace
