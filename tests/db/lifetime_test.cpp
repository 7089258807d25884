#include "db/database_error.h"
#include "db/date_time_renderer.h"
#include "tests/db/db_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/test_server.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <ibase.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

// A dataset and a transaction that outlive their connection: the connection
// closes them as it goes, and their own destruction later touches nothing of
// it (AddressSanitizer sees any such touch).
TEST(Lifetime, DatasetAndTransactionMayOutliveTheirConnection)
{
    fbtest::TestDatabase database;
    database.disconnect();
    std::optional<db::DbTransaction> transaction;
    db::Dataset dataset;
    {
        db::Connection connection;
        connection.databaseName = database.connectionName();
        connection.connectParams.setPassword(database.password());
        connection.setConnected(true);
        transaction.emplace(connection, db::readOnlyParameters());
        dataset.setDatabase(&connection);
        dataset.setTransaction(&*transaction);
        dataset.selectSql = QStringList{"select * from rdb$database"};
        dataset.open();
        ASSERT_TRUE(dataset.isActive());
        ASSERT_TRUE(transaction->isActive());
    }
    EXPECT_FALSE(dataset.isActive());
    EXPECT_FALSE(transaction->isActive());
    // Neither knows the connection any more: starting again says so.
    dataset.selectSql = QStringList{"select * from rdb$database"};
    EXPECT_THROW(dataset.open(), db::DatabaseError);
    EXPECT_THROW(transaction->start(), db::DatabaseError);
}

// The renderer is shared with the dataset, so it lives as long as the
// dataset uses it, whoever made it.
TEST(Lifetime, TheDatasetKeepsItsRendererAlive)
{
    class Marker final : public db::DateTimeRenderer {
    public:
        QString dateTimeText(const db::DateTimeValue &) const override { return QStringLiteral("marked"); }
        QString dateText(const db::DateTimeValue &) const override { return {}; }
        QString timeText(const db::DateTimeValue &) const override { return {}; }
    };
    fbtest::TestDatabase database;
    database.execute({"create table T (D date)", "insert into T values ('2014-06-05')"});
    dbtest::ConnectionSet set(database);
    set.connect();
    {
        auto renderer = std::make_shared<Marker>();
        set.query.setDateTimeRenderer(renderer);
    }
    set.open("select * from T");
    EXPECT_EQ(set.query.field(0).asString(), "marked");
}

// Text over an ISO8859_1 connection is the suite's Windows-1252: its bytes
// 0x80-0x9F are "€", "–", curly quotes and the like, as over WIN1252.
TEST(Text, CharacterSetsOfTheSuiteAreReadAsWindows1252)
{
    fbtest::TestDatabase database;
    database.execute({
        "create table T (L varchar(10) character set ISO8859_1, W varchar(10) character set WIN1252)",
        "insert into T values (_ISO8859_1 x'809693943F', _WIN1252 x'809693943F')",
    });
    const QString expected = QString::fromUtf8("€–“”?");
    // Each connection reads the column of its own character set; the server
    // cannot carry "€" into the other one.
    const struct {
        const char *characterSet;
        const char *column;
    } rows[] = {{"iso8859_1", "L"}, {"WIN1252", "W"}};
    for (const auto &row : rows) {
        dbtest::ConnectionSet set(database);
        set.connection.parameters =
            QStringList{"user_name=SYSDBA", QStringLiteral("lc_ctype=%1").arg(row.characterSet)};
        set.connection.connectParams.setPassword(database.password());
        set.connect();
        // The text goes back in the same bytes, or the row is not found.
        set.open(QStringLiteral("select %1 from T where %1 = '%2'").arg(row.column, expected));
        ASSERT_FALSE(set.query.atEnd()) << row.characterSet;
        EXPECT_EQ(set.query.field(0).asString(), expected) << row.characterSet;
    }
}

// A statement that takes the server hours: the count joins a table with
// itself. Embedded (false) and through the test run's server (true). A
// second attachment watches the engine's statements, so that a test knows
// when the count runs.
class LongStatement : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        fbtest::TestDatabase::Options options;
        if (GetParam()) {
            const fbtest::TestServer server = fbtest::testServer();
            if (!server.available())
                GTEST_SKIP() << "no test server running";
            options.serverAddress = server.address;
            options.password = server.password;
        }
        database = std::make_unique<fbtest::TestDatabase>(options);
        database->execute({
            "create table N (I integer)",
            "execute block as declare i integer = 0; begin while (i < 3000) do begin "
            "insert into N values (:i); i = i + 1; end end",
        });
        set = std::make_unique<dbtest::ConnectionSet>(*database);
        set->connect();
        set->open("select current_connection from rdb$database");
        attachmentId = set->query.field(0).asString();
        set->query.close();
        watcher = std::make_unique<dbtest::ConnectionSet>(*database);
        watcher->connect();
    }

    // Whether a statement of the set's attachment runs in the engine now.
    bool countRuns()
    {
        watcher->open(QStringLiteral("select count(*) from mon$statements where mon$attachment_id = %1 "
                                     "and mon$state = 1")
                          .arg(attachmentId));
        const bool running = watcher->query.field(0).asString() != u"0";
        // The engine's figures are those of the transaction's start.
        watcher->query.close();
        watcher->transaction.rollbackQuietly();
        return running;
    }
    static constexpr const char *kSlow = "select count(*) from N a, N b, N c";

    // On a thread of its own, once the slow count runs (or, should it never,
    // after a long wait, so that the test ends): whatHappens. inTime tells
    // which; the clock starts with it.
    std::thread whileTheCountRuns(std::function<void()> whatHappens)
    {
        return std::thread([this, whatHappens = std::move(whatHappens)] {
            QElapsedTimer waited;
            waited.start();
            bool runs = false;
            while (!(runs = countRuns()) && waited.elapsed() < fbtest::kEventWaitMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            inTime = runs;
            sinceThen.start();
            whatHappens();
        });
    }

    std::unique_ptr<fbtest::TestDatabase> database;
    std::unique_ptr<dbtest::ConnectionSet> set;
    std::unique_ptr<dbtest::ConnectionSet> watcher;
    QString attachmentId;
    std::atomic<bool> inTime{false};
    QElapsedTimer sinceThen;
};

INSTANTIATE_TEST_SUITE_P(Attachments, LongStatement, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Server" : "Embedded"; });

TEST_P(LongStatement, ACancelFromAnotherThreadEndsItAndTheAttachmentStaysUsable)
{
    // The engine shows the count as running a moment before it takes
    // cancels for it, and one that comes in between is lost: asked again
    // until the count has ended, as a stop of a run asks (seen: 2 runs of
    // 120 under load waited on the count for good after a single cancel).
    std::atomic<bool> ended{false};
    std::thread canceller = whileTheCountRuns([&] {
        while (!ended.load()) {
            set->connection.cancelOperation(db::Connection::Cancel::Raise);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    long code = 0;
    try {
        set->open(kSlow);
    } catch (const db::DatabaseError &error) {
        code = error.engineCode();
        EXPECT_FALSE(error.connectionLost());
    }
    ended.store(true);
    canceller.join();
    // One sent after the count had ended would hit the next statement:
    // dropped, as a run's end drops it.
    set->connection.cancelOperation(db::Connection::Cancel::Disable);
    set->connection.cancelOperation(db::Connection::Cancel::Enable);
    const qint64 sinceCancel = sinceThen.elapsed();
    EXPECT_TRUE(inTime) << "the count was never seen running";
    EXPECT_EQ(code, isc_cancelled);
    // What a stop within a second rests on (see kStopBoundMs).
    EXPECT_LT(sinceCancel, fbtest::kStopBoundMs);
    EXPECT_FALSE(set->connection.isLost());
    set->transaction.rollbackQuietly();
    set->open("select 'still here' from rdb$database");
    EXPECT_EQ(set->query.field(0).asString(), "still here");
}

TEST_P(LongStatement, ACancelNobodyTookIsDroppedByDisablingAndEnabling)
{
    set->connection.cancelOperation(db::Connection::Cancel::Raise);
    set->connection.cancelOperation(db::Connection::Cancel::Disable);
    set->connection.cancelOperation(db::Connection::Cancel::Enable);
    set->open("select 'not cancelled' from rdb$database");
    EXPECT_EQ(set->query.field(0).asString(), "not cancelled");
}

// What a stop falls back on when the server does not answer: tried through
// the server, where it closes the connection's socket.
class LongStatementOnAServer : public LongStatement {};
INSTANTIATE_TEST_SUITE_P(Attachments, LongStatementOnAServer, testing::Values(true),
                         [](const testing::TestParamInfo<bool> &) { return "Server"; });

TEST_P(LongStatementOnAServer, AbortCutsTheAttachment)
{
    std::thread aborter = whileTheCountRuns([&] { set->connection.cancelOperation(db::Connection::Cancel::Abort); });
    bool lost = false;
    try {
        set->open(kSlow);
    } catch (const db::DatabaseError &error) {
        lost = error.connectionLost();
    }
    aborter.join();
    EXPECT_TRUE(inTime) << "the count was never seen running";
    EXPECT_TRUE(set->connection.isLost());
    EXPECT_TRUE(lost);
    // Given back and made anew, it works again.
    set->connection.setConnected(false);
    set->connect();
    EXPECT_FALSE(set->connection.isLost());
    set->open("select 'again' from rdb$database");
    EXPECT_EQ(set->query.field(0).asString(), "again");
}

TEST(Cancel, DoesNothingWithoutAnAttachment)
{
    db::Connection connection;
    connection.cancelOperation(db::Connection::Cancel::Raise);
    connection.cancelOperation(db::Connection::Cancel::Abort);
    EXPECT_FALSE(connection.isConnected());
    EXPECT_FALSE(connection.isLost());
}

}  // namespace
