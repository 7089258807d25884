/*
 * Follows a Session from reading tovek.ini to handing out, attaching, losing and taking back
 * database connections. A typical test writes the bytes of a settings file, builds a Session from
 * the fixture's options, calls readSettings() and then inspects the connection that
 * takeConnection() hands over. Attaching is a separate step, so the tests of settings alone need
 * no server and no client library. The caller owns a taken connection until giveBack() moves it
 * into the session again. Tests that do attach first replace the fixture's unloadable library name
 * with the default one.
 */
#include "db/connection.h"
#include "db/database_error.h"
#include "platform/format_settings.h"
#include "check/table_reader.h"
#include "session/session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/silent_server.h"
#include "tests/support/swedish_formats.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class SessionStart : public testing::Test {
protected:
    // A new UUID for each test object keeps one test's tovek.ini out of sight of another, also
    // when test programs run side by side on the same scratch folder.
    SessionStart() : folder_(QDir(fbtest::scratchFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128)))
    {
        QDir().mkpath(folder_);
        // Only the path is set here. Until a test calls writeSettings() no such file exists, which
        // is how the rows without a file get their case.
        options.settingsFile = folder_ + QStringLiteral("/tovek.ini");
        // Loading it would fail loudly, so a test sees any attempt.
        options.clientLibraryName = QStringLiteral("libnot-a-client-library.so");
    }
    ~SessionStart() override { QDir(folder_).removeRecursively(); }

    // Opening with WriteOnly truncates, so a later call replaces the earlier settings entirely.
    // The file is closed when the helper returns, which puts the bytes on disk before a session
    // reads them.
    void writeSettings(const QByteArray &bytes)
    {
        QFile file(options.settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QString folder_;
    session::SessionOptions options;
    fbtest::ScopedFormats formats{fbtest::swedishFormats()};
};

TEST_F(SessionStart, DefaultsAreTheFileBesideTheProgramAndThePlatformsClient)
{
    const session::SessionOptions defaults;
    // Only the ending can be compared, since the folder in front of it depends on where the test
    // program lies.
    EXPECT_TRUE(defaults.settingsFile.endsWith(QStringLiteral("/tovek.ini")));
    EXPECT_TRUE(defaults.databaseName.isEmpty());
    EXPECT_TRUE(defaults.defaultPassword.isEmpty());
    EXPECT_EQ(session::kMissingSettingsMessage,
              QString::fromUtf8("Se till att detta program ligger i samma mapp som tovek.ini "
                                "(dvs där övriga Tovek-program ligger)"));
}

TEST_F(SessionStart, DatabaseNameAndPasswordFromTheSettingsFile)
{
    const struct {
        const char *name;
        QByteArray ini;  // null: no file
        QString databaseOption;
        QString defaultPassword;
        // What readSettings() returns: true as soon as a database name is known, whether from the
        // file or from the option. The second row is therefore ready without a file.
        bool ready;
        QString databaseName;
        QString password;
    } rows[] = {
        {"no file", QByteArray(), "", "", false, "", ""},
        {"no file, database on the command line", QByteArray(), "/db/x.fdb", "", true, "/db/x.fdb", ""},
        {"empty name", "[COMMON]\r\nDatabaseName=\r\n", "", "", false, "", ""},
        {"name, no password", "[COMMON]\r\nDatabaseName=/db/a.fdb\r\n", "", "", true, "/db/a.fdb", ""},
        {"default password stays without an entry", "[COMMON]\r\nDatabaseName=/db/a.fdb\r\n", "", "env", true,
         "/db/a.fdb", "env"},
        {"an entry overrides the default", "[COMMON]\r\nDatabaseName=/db/a.fdb\r\n[PASSWORD]\r\nSYSDBA=fil\r\n", "",
         "env", true, "/db/a.fdb", "fil"},
        {"an empty entry leaves no password", "[COMMON]\r\nDatabaseName=/db/a.fdb\r\n[PASSWORD]\r\nSYSDBA=\r\n", "",
         "env", true, "/db/a.fdb", ""},
        {"no entry for the user keeps the default",
         "[COMMON]\r\nDatabaseName=/db/a.fdb\r\n[PASSWORD]\r\nADMIN=annat\r\n", "", "env", true, "/db/a.fdb", "env"},
        {"the user's entry is found without regard to case",
         "[common]\r\ndatabasename=/db/a.fdb\r\n[password]\r\nsysdba = \"med blank\"\r\n", "", "", true, "/db/a.fdb",
         "med blank"},
        {"the command line's database wins", "[COMMON]\r\nDatabaseName=/db/a.fdb\r\n", "host/3050:/db/b.fdb", "", true,
         "host/3050:/db/b.fdb", ""},
    };
    for (const auto &row : rows) {
        // Takes away the previous row's file, so that a row with null bytes finds none wherever it
        // stands in the table.
        QFile::remove(options.settingsFile);
        if (!row.ini.isNull())
            writeSettings(row.ini);
        options.databaseName = row.databaseOption;
        // The default yields to an entry that exists, even an empty one: with "env" here,
        // "SYSDBA=fil" gives "fil" and "SYSDBA=" gives no password, while an entry for ADMIN alone
        // leaves "env" in force.
        options.defaultPassword = row.defaultPassword;
        session::Session session(options);
        platform::FormatSettings comma = platform::currentFormatSettings();
        comma.decimalSeparator = u',';
        // Set again for each row. Otherwise the point left by the row before would let the decimal
        // separator check below pass without this row's session having done anything.
        platform::setCurrentFormatSettings(comma);
        EXPECT_EQ(session.readSettings(), row.ready) << row.name;
        EXPECT_EQ(session.databaseName(), row.databaseName) << row.name;
        EXPECT_FALSE(session.isConnected()) << row.name;
        // The connection a run takes is made from what was read.
        const std::unique_ptr<db::Connection> connection = session.takeConnection();
        EXPECT_EQ(connection->databaseName, row.databaseName) << row.name;
        EXPECT_EQ(connection->connectParams.password(), row.password) << row.name;
        EXPECT_EQ(connection->connectParams.userName(), "SYSDBA") << row.name;
        // No password at all goes to the client, not an empty one.
        EXPECT_EQ(std::any_of(connection->parameters.begin(), connection->parameters.end(),
                              [](const QString &entry) { return entry.startsWith(u"password="); }),
                  !row.password.isEmpty())
            << row.name;
        EXPECT_FALSE(connection->isConnected()) << row.name;
        // Expected of the rows that are not ready as well: the point replaces the comma even when
        // no settings file was found.
        EXPECT_EQ(platform::decimalSeparator(), u'.') << row.name;
    }
}

// A client older than Firebird 3 is given the name and the password in the
// settings file's encoding (on Linux): every connection made from the
// settings knows it, also one made after the first did not come back.
TEST_F(SessionStart, ConnectionsKnowTheSettingsFilesEncoding)
{
    // Both rows spell the same name and password in different bytes: å is C3 A5 in UTF-8 but the
    // single byte E5 in Windows-1252. E5 followed by a full stop is not valid UTF-8, so the bytes
    // alone tell the two encodings apart.
    const struct {
        const char *name;
        QByteArray ini;
        platform::TextEncoding encoding;
    } rows[] = {
        {"UTF-8", "[COMMON]\r\nDatabaseName=/db/\xC3\xA5.fdb\r\n[PASSWORD]\r\nSYSDBA=l\xC3\xB6sen\r\n",
         platform::TextEncoding::Utf8},
        {"Windows-1252", "[COMMON]\r\nDatabaseName=/db/\xE5.fdb\r\n[PASSWORD]\r\nSYSDBA=l\xF6sen\r\n",
         platform::TextEncoding::Windows1252},
    };
    for (const auto &row : rows) {
        writeSettings(row.ini);
        session::Session session(options);
        ASSERT_TRUE(session.readSettings()) << row.name;
        const std::unique_ptr<db::Connection> first = session.takeConnection();
        EXPECT_EQ(first->settingsEncoding, row.encoding) << row.name;
        EXPECT_EQ(first->databaseName, QStringLiteral("/db/å.fdb")) << row.name;
        EXPECT_EQ(first->connectParams.password(), QStringLiteral("lösen")) << row.name;
        // The first connection is still held by the test, so the session cannot hand out that one
        // again and has to supply another with the same encoding and password.
        const std::unique_ptr<db::Connection> made = session.takeConnection();
        EXPECT_EQ(made->settingsEncoding, row.encoding) << row.name;
        EXPECT_EQ(made->connectParams.password(), QStringLiteral("lösen")) << row.name;
    }
}

TEST_F(SessionStart, ConnectsAndConnectsAgainAfterALostAttachment)
{
    fbtest::TestDatabase database;
    // Ends the test database's own attachment, so that the attachments below are the session's
    // alone.
    database.disconnect();
    writeSettings("[COMMON]\r\nDatabaseName=" + database.path().toUtf8() + "\r\n");
    // Fresh options carry the platform's client name. It has to be in place before the Session is
    // built from the options.
    options.clientLibraryName = session::SessionOptions().clientLibraryName;
    session::Session session(options);
    ASSERT_TRUE(session.readSettings());
    std::unique_ptr<db::Connection> connection = session.takeConnection();
    session::Session::attach(*connection);
    EXPECT_TRUE(connection->isConnected());
    session.giveBack(std::move(connection));
    EXPECT_TRUE(session.isConnected());
    // As a failed call finds it when the server went away.
    connection = session.takeConnection();
    // Puts the connection in the lost state without a server having to go away. Given back like
    // this, it must not count as connected, unlike the healthy one returned above.
    connection->markLost();
    session.giveBack(std::move(connection));
    EXPECT_FALSE(session.isConnected());
    connection = session.takeConnection();
    // Whether the session reuses the lost object or makes a new one is left open; what counts is
    // that attaching what it hands out works and clears the lost state.
    session::Session::attach(*connection);
    EXPECT_FALSE(connection->isLost());
    QStringList tables;
    // A real request to the database, which shows that the new attachment is usable and not merely
    // flagged as connected.
    connection->listTableNames(tables, false);
    EXPECT_TRUE(tables.isEmpty());
    session.giveBack(std::move(connection));
    EXPECT_TRUE(session.isConnected());
    session.closeConnection();
    EXPECT_FALSE(session.isConnected());
}

TEST_F(SessionStart, AFailedAttachCarriesTheClientsText)
{
    // The folder exists and the file does not, so the attach fails on the database itself, and its
    // name can be looked for in the error's text.
    writeSettings("[COMMON]\r\nDatabaseName=" + (folder_ + "/saknas.fdb").toUtf8() + "\r\n");
    options.clientLibraryName = session::SessionOptions().clientLibraryName;
    session::Session session(options);
    ASSERT_TRUE(session.readSettings());
    const std::unique_ptr<db::Connection> connection = session.takeConnection();
    try {
        session::Session::attach(*connection);
        // FAIL() records the failure and returns from the test, so an unexpected success does not
        // go through the handler below.
        FAIL() << "attached";
    } catch (const db::DatabaseError &error) {
        EXPECT_TRUE(error.message().contains("saknas.fdb")) << error.what();
    }
    EXPECT_FALSE(connection->isConnected());
}

// A host that takes the connection and never answers: the client gives up
// after the session's connect timeout instead of minutes later.
TEST_F(SessionStart, AnAttachToAServerThatNeverAnswersEndsAfterTheConnectTimeout)
{
    fbtest::SilentServer server;
    // Without a listening server the connection would be refused at once, and the time measured
    // below would say nothing about the timeout.
    ASSERT_TRUE(server.listening());
    writeSettings("[COMMON]\r\nDatabaseName=" + server.databaseName().toUtf8() + "\r\n[PASSWORD]\r\nSYSDBA=x\r\n");
    options.clientLibraryName = session::SessionOptions().clientLibraryName;
    session::Session session(options);
    ASSERT_TRUE(session.readSettings());
    const std::unique_ptr<db::Connection> connection = session.takeConnection();
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(session::Session::attach(*connection), db::DatabaseError);
    const qint64 ms = clock.elapsed();
    std::printf("the attach gave up after %lld ms\n", static_cast<long long>(ms));
    // The lower bound shows that the client really waited and did not fail early for another
    // reason; one second is allowed for rounding. The upper bound leaves ten seconds for a busy
    // machine.
    EXPECT_GE(ms, (session::kConnectTimeoutSeconds - 1) * 1000);
    EXPECT_LT(ms, (session::kConnectTimeoutSeconds + 10) * 1000);
    EXPECT_FALSE(connection->isConnected());
}

}  // namespace

namespace {

// How many attachments a run may read on: [DATUMKONTROLL] Attachments, a
// whole number from 1 (a server that counts its connections) to 32, else
// the check's default; the command line's number before it.
TEST_F(SessionStart, AttachmentsFromTheSettingsFile)
{
    // Taken from the check itself, so the table stays right when the default changes.
    const int byDefault = check::ReadOptions::kDefaultAttachments;
    const struct {
        QByteArray ini;
        // 0 means that the command line gave no number. In the last case 6 is given and wins over
        // the file's 1.
        int option;
        // The two ends of the range differ: 99 is cut down to the greatest number allowed, while
        // 0, like "many" or an empty value, falls back to the default. An entry under [COMMON] is
        // not looked at.
        int expected;
    } cases[] = {
        {"[COMMON]\nDatabaseName=x\n", 0, byDefault},
        {"[COMMON]\nDatabaseName=x\n[DATUMKONTROLL]\nAttachments=1\n", 0, 1},
        {"[COMMON]\nDatabaseName=x\n[datumkontroll]\nattachments= 4 \n", 0, 4},
        {"[COMMON]\nDatabaseName=x\n[DATUMKONTROLL]\nAttachments=99\n", 0, session::kMostAttachments},
        {"[COMMON]\nDatabaseName=x\n[DATUMKONTROLL]\nAttachments=0\n", 0, byDefault},
        {"[COMMON]\nDatabaseName=x\n[DATUMKONTROLL]\nAttachments=many\n", 0, byDefault},
        {"[COMMON]\nDatabaseName=x\n[DATUMKONTROLL]\nAttachments=\n", 0, byDefault},
        {"[COMMON]\nDatabaseName=x\n[COMMON]\nAttachments=2\n", 0, byDefault},
        {"[COMMON]\nDatabaseName=x\n[DATUMKONTROLL]\nAttachments=1\n", 6, 6},
    };
    for (const auto &c : cases) {
        writeSettings(c.ini);
        options.attachments = c.option;
        session::Session session(options);
        // An unusable number of attachments does not make the settings unusable; the database name
        // is enough.
        EXPECT_TRUE(session.readSettings());
        EXPECT_EQ(session.attachments(), c.expected) << c.ini.constData() << " option " << c.option;
    }
}

}  // namespace
