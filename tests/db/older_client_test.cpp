// The database layer through client libraries older than Firebird 2.5: the
// stand-ins that the tests build over the real client, which have the
// InterBase interface (isc_*) alone, or that and fb_interpret, as a Firebird
// 2.0 or 2.1 client has them (tests/support/CMakeLists.txt on Linux,
// tests/windows/CMakeLists.txt for a gds32.dll on Windows). Each is held
// against the real client on the same server.

#include "db/client_api.h"
#include "db/database_error.h"
#include "platform/os.h"
#include "tests/db/db_fixture.h"
#include "tests/support/test_server.h"

#include <QScopeGuard>
#include <QUuid>

#include <gtest/gtest.h>

#include <vector>

// Named: the unity build joins this file with others of the folder.
namespace older_client_layer {

struct Client {
    const char *name;
    QString library;
    bool interpret;  // has fb_interpret
    bool standIn;
};

// The real client first, as the connection finds it by default.
std::vector<Client> clients()
{
    const QString folder = QStringLiteral(DK_STANDIN_CLIENTS);
    const QString file = platform::defaultClientLibraryName();
    return {
        {"the real client", file, true, false},
        {"the InterBase interface alone", folder + QStringLiteral("/isc/") + file, false, true},
        {"the InterBase interface and fb_interpret", folder + QStringLiteral("/isc-fb_interpret/") + file, true, true},
    };
}

struct Refusal {
    QString text;
    int sqlCode = 0;
    long engineCode = 0;
};

// How an attach through the client fails; an empty text when it attaches.
Refusal refusalOf(db::Connection &connection)
{
    try {
        connection.setConnected(true);
    } catch (const db::DatabaseError &error) {
        return {error.message(), error.sqlCode(), error.engineCode()};
    }
    return {};
}

class OlderClients : public testing::Test {
protected:
    void SetUp() override
    {
        server = fbtest::testServer();
        if (!server.available())
            GTEST_SKIP() << "no test server running";
        fbtest::TestDatabase::Options options;
        options.serverAddress = server.address;
        options.password = server.password;
        options.dialect = 3;  // where "..." quotes an identifier
        database = std::make_unique<fbtest::TestDatabase>(options);
        database->execute({"create table T (NR integer not null primary key, NAMN varchar(20))",
                           "insert into T values (1, 'Åsa')", "insert into T values (2, 'Per')"});
    }

    fbtest::TestServer server;
    std::unique_ptr<fbtest::TestDatabase> database;
};

// The entry points of InterBase 6 are all the layer needs; Firebird's own
// are there where the client has them, and only Firebird 3's client takes
// the attachment's texts as UTF-8.
TEST_F(OlderClients, LoadWithTheInterBaseInterfaceAlone)
{
    for (const Client &client : clients()) {
        SCOPED_TRACE(client.name);
        const db::ClientApi *api = nullptr;
        try {
            api = &db::loadClientApi(client.library);
        } catch (const db::DatabaseError &error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        EXPECT_NE(api->isc_attach_database, nullptr);
        EXPECT_NE(api->isc_interprete, nullptr);
        EXPECT_EQ(api->fb_interpret != nullptr, client.interpret);
        EXPECT_EQ(api->fb_cancel_operation != nullptr, !client.standIn);
        EXPECT_EQ(api->takesUtf8Parameters, !client.standIn);
    }
}

// A refused password reads the same through each client: every line of the
// client's text, and the same codes.
TEST_F(OlderClients, AWrongPasswordGivesTheRealClientsText)
{
    std::vector<Refusal> refusals;
    for (const Client &client : clients()) {
        dbtest::ConnectionSet set(database->connectionName());
        set.connection.libraryName = client.library;
        set.connection.connectParams.setPassword(QStringLiteral("Fel-") + server.password.left(4));
        refusals.push_back(refusalOf(set.connection));
        EXPECT_FALSE(set.connection.isConnected()) << client.name;
    }
    ASSERT_TRUE(refusals.front().text.contains("Your user name and password are not defined"))
        << refusals.front().text.toStdString();
    for (std::size_t i = 1; i < refusals.size(); ++i) {
        EXPECT_EQ(refusals[i].text, refusals.front().text) << clients()[i].name;
        EXPECT_EQ(refusals[i].sqlCode, refusals.front().sqlCode) << clients()[i].name;
        EXPECT_EQ(refusals[i].engineCode, refusals.front().engineCode) << clients()[i].name;
    }
}

// A message of several lines, as a statement's error gives it: every line
// comes, through isc_interprete as through fb_interpret.
TEST_F(OlderClients, AStatementsErrorKeepsEveryLine)
{
    std::vector<QString> texts;
    for (const Client &client : clients()) {
        dbtest::ConnectionSet set(database->connectionName());
        set.connection.libraryName = client.library;
        set.connection.connectParams.setPassword(server.password);
        ASSERT_EQ(refusalOf(set.connection).text, QString()) << client.name;
        try {
            set.open(QStringLiteral("select SAKNAS from T"));
            ADD_FAILURE() << client.name << ": no error";
        } catch (const db::DatabaseError &error) {
            texts.push_back(error.message());
        }
    }
    ASSERT_EQ(texts.size(), clients().size());
    EXPECT_GE(texts.front().count(u'\n'), 2) << texts.front().toStdString();
    EXPECT_TRUE(texts.front().contains("SAKNAS")) << texts.front().toStdString();
    for (std::size_t i = 1; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], texts.front()) << clients()[i].name;
}

// A user whose name and password have Swedish letters, made for the test:
// an older client is given them in the system's bytes, and they are still
// the ones the user was made with. Another form of a letter is refused.
TEST_F(OlderClients, UserNameAndPasswordWithSwedishLetters)
{
    const QString user = QStringLiteral("Åsa_Äng_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString password = QStringLiteral("lösen-ÅÄÖ-åäö");
    database->execute(QStringLiteral("create user \"%1\" password '%2'").arg(user, password));
    const auto dropUser = qScopeGuard([&] {
        try {
            database->execute(QStringLiteral("drop user \"%1\"").arg(user));
        } catch (const std::exception &error) {
            ADD_FAILURE() << "drop user: " << error.what();
        }
    });
    for (const Client &client : clients()) {
        SCOPED_TRACE(client.name);
        for (const bool right : {true, false}) {
            dbtest::ConnectionSet set(database->connectionName());
            set.connection.libraryName = client.library;
            set.connection.parameters[0] = QStringLiteral("user_name=") + user;
            set.connection.connectParams.setPassword(right ? password : QString(password).replace(u'ä', u'a'));
            const Refusal refusal = refusalOf(set.connection);
            if (!right) {
                EXPECT_TRUE(refusal.text.contains("Your user name and password are not defined"))
                    << refusal.text.toStdString();
                continue;
            }
            ASSERT_EQ(refusal.text, QString());
            set.open(QStringLiteral("select current_user from rdb$database"));
            EXPECT_EQ(set.query.field(0).asString(), user);
        }
    }
}

// Rows read through each client are the same; without fb_cancel_operation
// the connection says that it cannot cancel, and a cancel asked for anyway
// does nothing to the attachment.
TEST_F(OlderClients, ReadTheSameAndTellWhetherTheyCanCancel)
{
    for (const Client &client : clients()) {
        SCOPED_TRACE(client.name);
        dbtest::ConnectionSet set(database->connectionName());
        set.connection.libraryName = client.library;
        set.connection.connectParams.setPassword(server.password);
        EXPECT_FALSE(set.connection.canCancel()) << "before the attach";
        ASSERT_EQ(refusalOf(set.connection).text, QString());
        EXPECT_EQ(set.connection.canCancel(), !client.standIn);
        if (client.standIn)
            set.connection.cancelOperation(db::Connection::Cancel::Raise);
        set.open(QStringLiteral("select NAMN from T order by NR"));
        QStringList names;
        for (; !set.query.atEnd(); set.query.next())
            names << set.query.field(0).asString();
        EXPECT_EQ(names, (QStringList{"Åsa", "Per"}));
        EXPECT_FALSE(set.connection.isLost());
    }
}

}  // namespace older_client_layer
