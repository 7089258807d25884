#include "session/run_controller.h"

#include "tests/support/core_application.h"
#include "tests/support/holding_program.h"
#include "tests/support/qt_printers.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using Status = check::RunOutcome::Status;

// What a controller told, in order.
struct Told {
    explicit Told(session::RunController &controller)
    {
        using session::RunController;
        QObject::connect(&controller, &RunController::attaching, [this] { events << "attaching"; });
        QObject::connect(&controller, &RunController::attachEnded, [this](const check::RunOutcome &outcome) {
            events << "attachEnded";
            attachOutcome = outcome;
        });
        QObject::connect(&controller, &RunController::checkStarting, [this] { events << "checkStarting"; });
        QObject::connect(&controller, &RunController::runStarted, [this](int) { events << "runStarted"; });
        QObject::connect(&controller, &RunController::findingsFound,
                         [this](const QList<check::Finding> &batch) { findings += batch.size(); });
        QObject::connect(&controller, &RunController::runEnded, [this](const check::RunOutcome &outcome) {
            events << "runEnded";
            runOutcome = outcome;
        });
    }
    bool waitFor(const char *event) const
    {
        return fbtest::waitUntil([&] { return events.contains(QString::fromLatin1(event)); }, 60000);
    }

    QStringList events;
    qint64 findings = 0;
    check::RunOutcome attachOutcome;
    check::RunOutcome runOutcome;
};

class Controller : public testing::Test {
protected:
    Controller() : folder_(QDir(fbtest::scratchFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128)))
    {
        fbtest::ensureCoreApplication();
        QDir().mkpath(folder_);
        options.settingsFile = folder_ + QStringLiteral("/tovek.ini");
    }
    ~Controller() override { QDir(folder_).removeRecursively(); }

    // tovek.ini naming the database, and a table with one value that is a
    // finding under formats without a leading zero on the hour, one that is none.
    void useDatabaseWithAFinding()
    {
        database.execute(QStringLiteral("create table ORDERS (ID integer not null primary key, LEVERERAD timestamp)"));
        database.execute(QStringList{"insert into ORDERS values (1, '2014-06-05 09:30:00')",
                                     "insert into ORDERS values (2, '2014-06-05 12:30:00')"});
        database.disconnect();
        settingsNaming(fbtest::attachName(database.path()));
    }
    void settingsNaming(const QString &databaseName) { settingsWithPassword(databaseName, fbtest::attachPassword()); }
    void settingsWithPassword(const QString &databaseName, const QString &password)
    {
        QFile file(options.settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[COMMON]\r\nDatabaseName=" + databaseName.toUtf8() +
                   "\r\n[PASSWORD]\r\nSYSDBA=" + password.toUtf8() + "\r\n");
    }

    QString folder_;
    fbtest::TestDatabase database;
    session::SessionOptions options;
    const platform::FormatSettings findingFormats = fbtest::swedishFormats(false);
};

TEST_F(Controller, AttachesThenChecksAndSaysWhatTheRunAmountsTo)
{
    useDatabaseWithAFinding();
    session::RunController controller(options);
    ASSERT_TRUE(controller.readSettings());
    Told told(controller);
    ASSERT_TRUE(controller.start(findingFormats));
    EXPECT_TRUE(controller.isRunning());
    EXPECT_FALSE(controller.start(findingFormats)) << "a second run while one goes on";
    ASSERT_TRUE(told.waitFor("runEnded"));
    EXPECT_FALSE(controller.isRunning());

    EXPECT_EQ(told.events, (QStringList{"attaching", "checkStarting", "runStarted", "runEnded"}));
    EXPECT_EQ(told.runOutcome.status, Status::Done);
    EXPECT_EQ(told.findings, 1);
    EXPECT_TRUE(controller.checkBegan());
    // A file that the embedded engine opened is let go at the run's end;
    // through a server the attachment comes back to the session open.
    EXPECT_EQ(controller.isConnected(), fbtest::kThroughTheServer);
    EXPECT_TRUE(controller.attachSucceeded());
    const report::RunSummary &summary = controller.summary();
    EXPECT_EQ(summary.database, fbtest::attachName(database.path()));
    EXPECT_EQ(summary.dateFormat, "yyyy-MM-dd");
    EXPECT_EQ(summary.timeFormat, "h:mm:ss");
    EXPECT_EQ(summary.tableCount, 1);
    EXPECT_EQ(summary.tablesRead, 1);
    EXPECT_EQ(summary.findings, 1);
    EXPECT_EQ(summary.outcome, "done");
    EXPECT_EQ(summary.error, "");
    EXPECT_EQ(summary.diagnosis.findings, 1);
    ASSERT_FALSE(summary.diagnosis.causes.empty());
    EXPECT_EQ(summary.diagnosis.causes.front().token, "h");
    EXPECT_EQ(controller.diagnosis().findings, 1);
    EXPECT_EQ(controller.exitStatus(), session::RunController::kFound);

    // Attached still through a server: the next run goes straight to the
    // check; a local file is attached again.
    told.events.clear();
    ASSERT_TRUE(controller.start(fbtest::swedishFormats(true)));
    ASSERT_TRUE(told.waitFor("runEnded"));
    const QStringList check{"checkStarting", "runStarted", "runEnded"};
    EXPECT_EQ(told.events, fbtest::kThroughTheServer ? check : QStringList{"attaching"} + check);
    EXPECT_EQ(controller.summary().findings, 0);
    EXPECT_EQ(controller.summary().diagnosis.findings, 0) << "each run has a diagnosis of its own";
    EXPECT_EQ(controller.exitStatus(), session::RunController::kNothingFound);
}

TEST_F(Controller, AnAttachAloneEndsOnItsOwn)
{
    useDatabaseWithAFinding();
    session::RunController controller(options);
    ASSERT_TRUE(controller.readSettings());
    Told told(controller);
    ASSERT_TRUE(controller.attach());
    ASSERT_TRUE(told.waitFor("attachEnded"));
    EXPECT_EQ(told.events, (QStringList{"attaching", "attachEnded"}));
    EXPECT_EQ(told.attachOutcome.status, Status::Done);
    EXPECT_FALSE(controller.isRunning());
    EXPECT_TRUE(controller.attachSucceeded());
    EXPECT_EQ(controller.isConnected(), fbtest::kThroughTheServer);
    controller.closeConnection();
    EXPECT_FALSE(controller.isConnected());
}

// The database's name as a file, opened by this process's embedded engine,
// and through the test run's server, with the password that takes.
struct Reach {
    const char *name;
    bool throughServer;
};
constexpr Reach kReaches[] = {{"a file, by the embedded engine", false}, {"through the server", true}};

// A database file that the embedded engine opens is held only while a run
// reads it: after the attach at start and after each run, another program
// of the suite opens it, and the next run attaches again. Through a server
// the attachment stays from run to run, as it always has.
TEST_F(Controller, ALocalFileIsHeldOnlyWhileARunReadsIt)
{
    const fbtest::TestServer server = fbtest::testServer();
    useDatabaseWithAFinding();
    for (const Reach &reach : kReaches) {
        if (reach.throughServer && !server.available()) {
            ADD_FAILURE() << "no test server running";
            continue;
        }
        if (reach.throughServer)
            settingsWithPassword(server.address + u':' + database.path(), server.password);
        else
            settingsNaming(database.path());
        session::RunController controller(options);
        ASSERT_TRUE(controller.readSettings()) << reach.name;
        Told told(controller);
        ASSERT_TRUE(controller.attach()) << reach.name;
        ASSERT_TRUE(told.waitFor("attachEnded")) << reach.name;
        ASSERT_EQ(told.attachOutcome.status, Status::Done)
            << reach.name << ": " << told.attachOutcome.error.toStdString();
        EXPECT_EQ(controller.isConnected(), reach.throughServer) << reach.name;
        for (int run = 1; run <= 2; ++run) {
            if (!reach.throughServer) {
                // Between runs the file is free for the suite's other programs.
                const fbtest::HoldingProgram other(database.path());
                EXPECT_TRUE(other.attached())
                    << reach.name << ", before run " << run << ": " << other.answer().toStdString();
            }
            told.events.clear();
            ASSERT_TRUE(controller.start(findingFormats)) << reach.name;
            ASSERT_TRUE(told.waitFor("runEnded")) << reach.name;
            EXPECT_EQ(told.runOutcome.status, Status::Done)
                << reach.name << ": " << told.runOutcome.error.toStdString();
            EXPECT_EQ(told.findings, 1) << reach.name;
            // "Kör" attaches again where the last run let go.
            EXPECT_EQ(told.events.contains(QStringLiteral("attaching")), !reach.throughServer) << reach.name;
            EXPECT_EQ(controller.isConnected(), reach.throughServer) << reach.name << ", after run " << run;
            told.findings = 0;
        }
        if (!reach.throughServer) {
            const fbtest::HoldingProgram other(database.path());
            EXPECT_TRUE(other.attached()) << reach.name << ", after the runs: " << other.answer().toStdString();
        }
    }
}

// While another program holds the file with an engine of its own, a run
// fails with the engine's text, and what the client refused says that the
// file is in use; once the other program has let go, "Kör" reads it.
TEST_F(Controller, AFileThatAnotherProgramHoldsIsToldAsSuch)
{
    useDatabaseWithAFinding();
    settingsNaming(database.path());
    session::RunController controller(options);
    ASSERT_TRUE(controller.readSettings());
    Told told(controller);
    {
        const fbtest::HoldingProgram other(database.path());
        ASSERT_TRUE(other.attached()) << other.answer().toStdString();
        ASSERT_TRUE(controller.start(findingFormats));
        ASSERT_TRUE(told.waitFor("runEnded"));
        EXPECT_EQ(told.runOutcome.status, Status::Failed);
        EXPECT_EQ(told.runOutcome.refusal, db::Refusal::FileInUse) << told.runOutcome.error.toStdString();
        EXPECT_TRUE(controller.summary().error.contains(database.path())) << controller.summary().error.toStdString();
        EXPECT_FALSE(controller.checkBegan());
    }
    told.events.clear();
    ASSERT_TRUE(controller.start(findingFormats));
    ASSERT_TRUE(told.waitFor("runEnded"));
    EXPECT_EQ(told.runOutcome.status, Status::Done) << told.runOutcome.error.toStdString();
    EXPECT_EQ(told.runOutcome.refusal, db::Refusal::None);
}

TEST_F(Controller, AFailedAttachEndsTheRunBeforeTheCheckWithTheClientsText)
{
    const QString missing = folder_ + QStringLiteral("/saknas.fdb");
    settingsNaming(missing);
    session::RunController controller(options);
    ASSERT_TRUE(controller.readSettings());
    Told told(controller);
    ASSERT_TRUE(controller.start(findingFormats));
    ASSERT_TRUE(told.waitFor("runEnded"));
    EXPECT_EQ(told.events, (QStringList{"attaching", "runEnded"}));
    EXPECT_EQ(told.runOutcome.status, Status::Failed);
    EXPECT_FALSE(controller.checkBegan());
    EXPECT_FALSE(controller.isConnected());
    EXPECT_EQ(controller.summary().outcome, "failed");
    EXPECT_TRUE(controller.summary().error.contains(missing)) << controller.summary().error.toStdString();
    EXPECT_EQ(controller.summary().dateFormat, "yyyy-MM-dd") << "the formats asked for, though none was read";
    EXPECT_EQ(controller.exitStatus(), session::RunController::kFailed);
}

// What ends a run from outside shows in the summary and the status, however
// far the job had come when it heard of it.
TEST_F(Controller, AFailureOfTheFrontEndsOrASignalDecidesHowTheRunShows)
{
    useDatabaseWithAFinding();
    const struct {
        const char *name;
        int signal;       // stop(signal) when not 0
        QString failure;  // else fail(failure)
        QString outcome;
        int status;
    } rows[] = {
        {"output failed", 0, "disken är full", "failed", session::RunController::kFailed},
        {"SIGTERM", SIGTERM, {}, "stopped", 128 + SIGTERM},
        {"SIGINT", SIGINT, {}, "stopped", 128 + SIGINT},
    };
    for (const auto &row : rows) {
        session::RunController controller(options);
        ASSERT_TRUE(controller.readSettings()) << row.name;
        Told told(controller);
        QObject::connect(&controller, &session::RunController::checkStarting, [&] {
            if (row.signal != 0)
                controller.stop(row.signal);
            else
                controller.fail(row.failure);
        });
        ASSERT_TRUE(controller.start(findingFormats)) << row.name;
        ASSERT_TRUE(told.waitFor("runEnded")) << row.name;
        EXPECT_EQ(controller.summary().outcome, row.outcome) << row.name;
        EXPECT_EQ(controller.summary().error, row.failure) << row.name;
        EXPECT_EQ(controller.exitStatus(), row.status) << row.name;
        EXPECT_FALSE(controller.isRunning()) << row.name;
        // Asked before the check began: it never reads.
        EXPECT_EQ(told.runOutcome.status, Status::Stopped) << row.name;
        EXPECT_EQ(told.events, (QStringList{"attaching", "checkStarting", "runEnded"})) << row.name;
        EXPECT_EQ(told.findings, 0) << row.name;
    }
}

}  // namespace
