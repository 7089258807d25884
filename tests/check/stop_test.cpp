#include "check/check_runner.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/transaction.h"
#include "report/finding_lines.h"
#include "tests/support/core_application.h"
#include "tests/support/own_server.h"
#include "tests/support/qt_printers.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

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

// A server that stops answering in the middle of a table: the client waits
// inside a fetch for bytes that never come. A stop still ends the run within
// a second, the attachment is cut, and the server ends the attachment and its
// transaction once it runs again.
TEST(Stop, AServerFrozenInTheMiddleOfATable)
{
    fbtest::ensureCoreApplication();
    const QString state = QDir(fbtest::scratchFolder()).filePath(
        QStringLiteral("server-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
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
        // Every row a finding, so that rows stream to the client all the time.
        "create table B_BIG (NR integer not null primary key, D date, TEXT varchar(40))",
        "execute block as declare i integer = 0; begin while (i < 300000) do begin "
        "insert into B_BIG values (:i, '2014-06-05 09:30:00', 'row ' || :i); i = i + 1; end end",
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
    QElapsedTimer sinceStop;
    QObject::connect(&runner, &check::CheckRunner::findingsFound,
                     [&](const QList<check::Finding> &batch) { findingLines.append(batch, lines); });
    QObject::connect(&runner, &check::CheckRunner::runEnded, [&](const check::RunOutcome &result) {
        outcome = result;
        lines << report::closingLines(result);
        ended = true;
    });
    QObject::connect(&runner, &check::CheckRunner::tableOpened, [&](const QString &statement) {
        if (!statement.contains(u"B_BIG"))
            return;
        server.freeze();
        // Time for the client to use up the rows it holds and wait on the socket.
        QTimer::singleShot(500, &runner, [&] {
            sinceStop.start();
            runner.stop();
        });
    });
    ASSERT_TRUE(runner.start(std::move(connection), platform::currentFormatSettings()));
    const bool endedInTime = fbtest::waitUntil([&] { return ended; }, 60000);
    const qint64 stopMs = sinceStop.isValid() ? sinceStop.elapsed() : -1;
    server.thaw();
    ASSERT_TRUE(endedInTime);
    ASSERT_GE(stopMs, 0) << "the run ended before the stop";
    std::printf("stopped in %lld ms against a frozen server\n", static_cast<long long>(stopMs));
    EXPECT_LT(stopMs, 1000);
    EXPECT_EQ(outcome.status, check::RunOutcome::Status::Stopped);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(u"A_FEW "));  // A_FEW's finding, then what B_BIG gave before the freeze
    EXPECT_LT(lines.size(), 300000);
    EXPECT_FALSE(lines.contains(QStringLiteral("Klar.")));
    connection = runner.takeConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->isLost());

    // The server, running again, has ended the cut attachment and its transaction.
    db::Connection observer(QStringLiteral("observer"));
    observer.databaseName = database.connectionName();
    observer.connectParams.setPassword(server.password());
    observer.setConnected(true);
    const QString left = QStringLiteral(
        "select count(*) from mon$transactions where mon$attachment_id = %1").arg(attachmentId);
    const bool gone = fbtest::waitUntil(
        [&] { return firstValue(observer, left) == u"0"; }, 10000);
    EXPECT_TRUE(gone) << "the frozen run's transaction is still open on the server";
}

}  // namespace
