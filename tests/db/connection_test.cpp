/*
 * Takes db::Connection from loading the client library, through attaching, to the dataset and
 * transaction that depend on it. Most failures are checked through errorOf, which turns a thrown
 * DatabaseError into text to compare. The ClientLibrary tests need no database, and the two Attach
 * tests that go through the server are skipped when none is available. The OpenDatabase tests get
 * a new database and a set that is not yet connected, so a test that needs the connection calls
 * set.connect() before it opens anything.
 */
#include "db/database_error.h"
#include "platform/format_settings.h"
#include "tests/db/db_fixture.h"
#include "tests/support/test_server.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Gives the message of the DatabaseError that the action throws, or "<no error>" if it returns
// normally, so that success cannot be mistaken for an error with an empty text. An exception of
// another type passes through and fails the test.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const db::DatabaseError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

TEST(ClientLibrary, ALibraryThatCannotBeLoadedIsNamed)
{
    db::Connection connection;
    // The name must not be empty: the connection would then fail before it tries the library, as
    // AnEmptyDatabaseNameNeverLoadsTheLibrary checks.
    connection.databaseName = QStringLiteral("/nowhere/x.fdb");
    connection.libraryName = QStringLiteral("libno-such-fbclient.so");
    // Compared exactly, including the blank at the end of the message.
    EXPECT_EQ(errorOf([&] { connection.setConnected(true); }), "Can't load library libno-such-fbclient.so ");
    EXPECT_FALSE(connection.isConnected());
}

TEST(ClientLibrary, ALibraryWithoutTheEntryPointsGivesTheSystemError)
{
    db::Connection connection;
    connection.databaseName = QStringLiteral("/nowhere/x.fdb");
    // zlib is a real library that loads but exports no isc_ functions, so the failure comes from
    // looking up an entry point and not from loading.
    connection.libraryName = QStringLiteral("libz.so.1");
    const QString message = errorOf([&] { connection.setConnected(true); });
    EXPECT_TRUE(message.startsWith("System Error.  Code: 127.\n")) << message.toStdString();
    EXPECT_TRUE(message.contains("isc_attach_database")) << message.toStdString();
}

// Both the database name and the library are bad here, so the message tells which of the two is
// checked first.
TEST(ClientLibrary, AnEmptyDatabaseNameNeverLoadsTheLibrary)
{
    db::Connection connection;
    connection.libraryName = QStringLiteral("libno-such-fbclient.so");
    const QString message = errorOf([&] { connection.setConnected(true); });
    EXPECT_FALSE(message.contains("Can't load library")) << message.toStdString();
    // Without this check the test would also pass if connecting raised no error.
    EXPECT_NE(message, "<no error>");
}

TEST(ClientLibrary, DefaultNameIsThePlatformsClient)
{
    EXPECT_EQ(db::Connection().libraryName, "libfbclient.so.2");
}

TEST(Attach, FailuresCarryTheClientsWholeText)
{
    const QString missing = QDir(fbtest::scratchFolder()).filePath("no-such-database.fdb");
    const QString notADatabase = QDir(fbtest::scratchFolder()).filePath("not-a-database.fdb");
    {
        // The inner block closes the file, and so writes it out, before the attach reads it. The
        // 20000 bytes of 'x' make a file that exists but has no database header, which gives a
        // different error from a missing file.
        QFile file(notADatabase);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(20000, 'x'));
    }
    struct Case {
        QString name;
        QStringList expectedLines;
    } cases[] = {
        {missing, {"I/O error during \"open\" operation for file \"" + missing + "\"", "No such file or directory"}},
        {notADatabase, {"is not a valid database"}},
    };
    for (const Case &c : cases) {
        dbtest::ConnectionSet set(fbtest::attachName(c.name));
        set.connection.connectParams.setPassword(fbtest::attachPassword());
        const QString message = errorOf([&] { set.connect(); });
        // The lines are looked for one by one, since the client's text may hold more around them.
        for (const QString &line : c.expectedLines)
            EXPECT_TRUE(message.contains(line)) << message.toStdString();
        EXPECT_FALSE(set.connection.isConnected());
    }
    QFile::remove(notADatabase);
}

TEST(Attach, PathWithBlanksAndSwedishLetters)
{
    fbtest::TestDatabase::Options options;
    options.fileName = QStringLiteral("mapp med blanksteg åäö.fdb");
    fbtest::TestDatabase database(options);
    database.execute("create table KUND (NR integer)");
    database.disconnect();

    dbtest::ConnectionSet set(database);
    set.connect();
    QStringList names;
    set.connection.listTableNames(names, false);
    // The list must be exactly KUND, so the system tables (RDB$...) must not be in it.
    EXPECT_EQ(names, QStringList{"KUND"});
}

TEST(Attach, ThroughTheServerRightPasswordAttachesWrongOneIsRefusedWithoutLeaking)
{
    const fbtest::TestServer server = fbtest::testServer();
    if (!server.available())
        GTEST_SKIP() << "no test server running";
    fbtest::TestDatabase::Options options;
    options.serverAddress = server.address;
    options.password = server.password;
    fbtest::TestDatabase database(options);
    database.execute("create table T (A integer)");
    database.execute("insert into T values (7)");
    database.disconnect();

    {
        // Made from the name alone, so that the password is set by hand here and can be a wrong
        // one further down. The constructor that takes the database would fill in the right one.
        dbtest::ConnectionSet set(database.connectionName());
        set.connection.connectParams.setPassword(server.password);
        set.connect();
        set.open("select A from T");
        EXPECT_EQ(set.query.field(0).asString(), "7");
    }
    // Holds the first three characters of the right password: "abcdef" would give "Wrong-abc-pw".
    // The message may contain neither of the two. The check needs a server password that is not
    // empty, because every string contains the empty one.
    const QString wrong = QStringLiteral("Wrong-%1-pw").arg(server.password.left(3));
    dbtest::ConnectionSet set(database.connectionName());
    set.connection.connectParams.setPassword(wrong);
    const QString message = errorOf([&] { set.connect(); });
    EXPECT_TRUE(message.contains("Your user name and password are not defined")) << message.toStdString();
    EXPECT_FALSE(message.contains(wrong));
    EXPECT_FALSE(message.contains(server.password));
}

// A user name and a password with Swedish letters, as the settings file and
// the password box give them: the block says isc_dpb_utf8_filename, so both
// must go as UTF-8 (on Windows, not in the ANSI code page) to be the ones the
// user was made with. The user is made on the test server for this test and
// dropped after it; its name is a quoted identifier, so that the letters
// keep their case. Another form of the same letters is another password.
TEST(Attach, ThroughTheServerUserNameAndPasswordWithSwedishLetters)
{
    const fbtest::TestServer server = fbtest::testServer();
    if (!server.available())
        GTEST_SKIP() << "no test server running";
    fbtest::TestDatabase::Options options;
    options.serverAddress = server.address;
    options.password = server.password;
    options.dialect = 3;  // where "..." quotes an identifier
    fbtest::TestDatabase database(options);

    // Unique on the server (at most 31 characters), should tests run in parallel.
    const QString user = QStringLiteral("Åsa_Öberg_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // The letters must stay composed in this source file. Saved decomposed, the password would
    // already be in the form that the NFD case below expects to be refused.
    const QString password = QStringLiteral("lösen-ÅÄÖ-åäö");
    database.execute(QStringLiteral("create user \"%1\" password '%2'").arg(user, password));
    // Runs however the test ends, also when an ASSERT returns early, so that no user is left on
    // the server. Declared after the database, it runs while that object still exists. The
    // exception is caught because one leaving the guard's destructor would end the whole test
    // program.
    const auto dropUser = qScopeGuard([&] {
        try {
            database.execute(QStringLiteral("drop user \"%1\"").arg(user));
        } catch (const std::exception &error) {
            ADD_FAILURE() << "drop user: " << error.what();
        }
    });

    const struct {
        const char *what;
        QString user;
        QString password;
        bool attaches;
    } cases[] = {
        {"as made", user, password, true},
        {"the user name in quotes", u'"' + user + u'"', password, true},
        {"the password's letters decomposed (NFD)", user, password.normalized(QString::NormalizationForm_D), false},
        {"\"ä\" as \"a\" in the password", user, QString(password).replace(u'ä', u'a'), false},
        {"\"Å\" as \"A\" in the user name", QString(user).replace(u'Å', u'A'), password, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dbtest::ConnectionSet set(database.connectionName());
        QStringList &parameters = set.connection.parameters;
        // The next line overwrites entry 0, so that entry must be the default user name. Were it
        // elsewhere, another parameter would be lost and two user names would remain.
        ASSERT_EQ(parameters.indexOf(QStringLiteral("user_name=SYSDBA")), 0) << parameters.join(u'|').toStdString();
        parameters[0] = QStringLiteral("user_name=") + c.user;
        set.connection.connectParams.setPassword(c.password);
        if (c.attaches) {
            EXPECT_EQ(errorOf([&] { set.connect(); }), "<no error>");
            // Opening a query without a connection would throw and end the test, and the remaining
            // cases would not run.
            if (!set.connection.isConnected())
                continue;
            set.open("select current_user from rdb$database");
            // Compared with the name as it was made, not with c.user: the quoted form must log in
            // as the same user, without the quotes.
            EXPECT_EQ(set.query.field(0).asString(), user);
        } else {
            const QString message = errorOf([&] { set.connect(); });
            EXPECT_TRUE(message.contains("Your user name and password are not defined")) << message.toStdString();
            EXPECT_FALSE(message.contains(c.password)) << message.toStdString();
            EXPECT_FALSE(set.connection.isConnected());
        }
    }
}

// The order of the members matters: the set reads the connection name and password from the
// database, so the database must be made first. Destruction goes the other way, and the set is
// gone before its database is.
class OpenDatabase : public testing::Test {
protected:
    fbtest::TestDatabase database;
    dbtest::ConnectionSet set{database};
};

// Never calls connect(). The names in the messages are the ones ConnectionSet gives its connection
// and its query.
TEST_F(OpenDatabase, NotOpenErrorNamesTheComponent)
{
    // An entry put in beforehand shows that a failed call leaves the caller's list untouched.
    QStringList names{"kept"};
    EXPECT_EQ(errorOf([&] { set.connection.listTableNames(names, false); }),
              "Form1.Database: Cannot perform operation -- DB is not open.");
    EXPECT_EQ(names, QStringList{"kept"});
    set.query.selectSql = QStringList{"select * from rdb$database"};
    EXPECT_EQ(errorOf([&] { set.query.open(); }), "Form1.qryKoll: Cannot perform operation -- DB is not open.");
}

TEST_F(OpenDatabase, ServerErrorsCarryEveryLineAndTheSqlCode)
{
    set.connect();
    // Written out instead of using errorOf, which gives the text alone, because the SQL code is
    // checked too.
    try {
        set.open("select * from NOSUCH");
        FAIL() << "no error";
    } catch (const db::DatabaseError &error) {
        EXPECT_EQ(error.sqlCode(), -204);
        const QStringList lines = error.message().split('\n');
        EXPECT_GE(lines.size(), 3) << error.what();
        EXPECT_TRUE(lines.contains("Table unknown")) << error.what();
        EXPECT_TRUE(lines.contains("NOSUCH")) << error.what();
    }
    // A failed open must not leave the dataset marked as active.
    EXPECT_FALSE(set.query.isActive());
}

TEST_F(OpenDatabase, StatementsArePreparedInDialectOne)
{
    // The number's text takes the process's decimal separator, which the
    // environment's regional formats set.
    const platform::FormatSettings saved = platform::currentFormatSettings();
    platform::setDecimalSeparator(u'.');
    set.connect();
    set.open("select 1/2 from rdb$database");  // integer division only from dialect 3 on
    const QString text = set.query.field(0).asString();
    platform::setCurrentFormatSettings(saved);
    EXPECT_EQ(text, "0.5");
}

TEST_F(OpenDatabase, TransactionsStartWithTheirParameters)
{
    set.connect();
    // The query looks up the monitoring row of the very transaction it runs in, so the result
    // shows the parameters the engine really applied.
    const QString sql =
        "select mon$read_only, mon$isolation_mode from mon$transactions "
        "where mon$transaction_id = current_transaction";
    set.open(sql);
    EXPECT_TRUE(set.transaction.isActive());  // started by opening
    EXPECT_EQ(set.query.field(0).asString(), "1");
    EXPECT_EQ(set.query.field(1).asString(), "2");  // read committed, record versions

    set.query.close();
    // Local to this test, so it is destroyed before the fixture's query. The query is therefore
    // given its first transaction back further down and does not keep a pointer to this one.
    db::DbTransaction concurrency(set.connection, {"read", "concurrency", "nowait"});
    set.query.setTransaction(&concurrency);
    set.open(sql);
    EXPECT_EQ(set.query.field(0).asString(), "1");
    // In the monitoring table 1 is concurrency (snapshot), as against the 2 of read committed
    // above.
    EXPECT_EQ(set.query.field(1).asString(), "1");

    // A transaction started again takes its own parameters again.
    set.query.close();
    set.query.setTransaction(&set.transaction);
    // Ends the transaction started by the first open, so that the next open has to start it anew.
    set.transaction.commit();
    set.open(sql);
    EXPECT_EQ(set.query.field(1).asString(), "2");
}

TEST_F(OpenDatabase, ClosingTheConnectionClosesDatasetAndRollsBack)
{
    set.connect();
    set.open("select * from rdb$database");
    ASSERT_TRUE(set.query.isActive());
    // Neither the query nor the transaction is closed by hand: the connection itself has to end
    // both. The same three objects must then work again after a second connect.
    set.connection.setConnected(false);
    EXPECT_FALSE(set.query.isActive());
    EXPECT_FALSE(set.transaction.isActive());
    set.connect();
    set.open("select 'again' from rdb$database");
    EXPECT_EQ(set.query.field(0).asString(), "again");
}

TEST_F(OpenDatabase, SelectSqlReadsBackWithLineEnds)
{
    set.query.selectSql = QStringList{"select * from KUND"};
    // The line end follows the last line too, so a list of one line already ends in CR LF. Nothing
    // is opened, so the table need not exist.
    EXPECT_EQ(set.query.selectSqlText(), "select * from KUND\r\n");
}

}  // namespace
