/*
 * Checks that a failed attach is told apart by its db::Refusal, both with real attaches and with
 * status vectors built by hand. The real ones go through refusalOfAttach, which turns a thrown
 * DatabaseError into a value the tests can compare. The test database disconnects before its file
 * is attached to again, so that its own connection does not decide the outcome. The hand-built
 * vectors go straight to db::refusalOf and need neither a file nor a server.
 */
#include "db/connection.h"
#include "db/database_error.h"
#include "db/dataset.h"
#include "db/transaction.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"
#if !defined(_WIN32)
#include "tests/support/holding_program.h"
#endif

#include <QDir>

#include <ibase.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What the attach to the name with the password was refused as, with the
// client's text in text; nothing where it attached.
std::optional<db::Refusal> refusalOfAttach(const QString &databaseName, const QString &password,
                                           QString *text = nullptr)
{
    db::Connection connection;
    connection.databaseName = databaseName;
    connection.connectParams.setPassword(password);
    try {
        // Attaching reports failure by throwing, so reaching the line after the try block means
        // that the attach succeeded.
        connection.setConnected(true);
    } catch (const db::DatabaseError &error) {
        // Written only on a refusal; a caller's string keeps its old value when the attach
        // succeeds.
        if (text)
            *text = error.message();
        return error.refusal();
    }
    // An empty optional is not the same as Refusal::None: None would mean that the attach failed
    // for a reason without a kind of its own.
    return std::nullopt;
}

// The client's common refusals, as its status vector tells them, each a
// setting the user can set right.
TEST(Refusal, TheClientsCommonRefusalsAreToldApart)
{
    const fbtest::TestServer server = fbtest::testServer();
    // Stops the test only where the tests are meant to go through a server. Otherwise it goes on,
    // and the rows that need a server fail one by one below.
    ASSERT_TRUE(server.available() || !fbtest::kThroughTheServer) << "no test server running";
    fbtest::TestDatabase database;
    database.disconnect();
    const QString missing = QDir(fbtest::scratchFolder()).filePath(QStringLiteral("saknas.fdb"));
    const struct {
        const char *name;
        QString databaseName;
        QString password;
        // Set for the rows whose name begins with the test server's address; the others can be
        // tried without it.
        bool needsServer;
        db::Refusal refusal;
    } rows[] = {
        {"login refused", server.address + u':' + database.path(), QStringLiteral("fel"), true,
         db::Refusal::LoginRefused},
        {"no file there, through the server", server.address + u':' + missing, server.password, true,
         db::Refusal::FileNotOpened},
        {"no file there", fbtest::attachName(missing), fbtest::attachPassword(), false, db::Refusal::FileNotOpened},
        {"no server at the port", QStringLiteral("127.0.0.1/1:") + database.path(), QString(), false,
         db::Refusal::ServerNotReached},
    };
    for (const auto &row : rows) {
        // A missing server counts as a failure and not as a skipped row, but the loop goes on so
        // that the remaining rows are still checked.
        if (row.needsServer && !server.available()) {
            ADD_FAILURE() << row.name << ": no test server running";
            continue;
        }
        QString text;
        const std::optional<db::Refusal> refusal = refusalOfAttach(row.databaseName, row.password, &text);
        // Must come before the comparison, which dereferences the optional.
        ASSERT_TRUE(refusal.has_value()) << row.name << ": attached";
        EXPECT_EQ(*refusal, row.refusal) << row.name << ": " << text.toStdString();
    }
    // What attaches is no refusal, and a statement's error is none either.
    EXPECT_EQ(refusalOfAttach(database.connectionName(), database.password()), std::nullopt);
    // Attached outside the try block, so that a failure to attach ends the test as an unexpected
    // exception and is not taken for the statement's error.
    db::Connection connection;
    connection.databaseName = database.connectionName();
    connection.connectParams.setPassword(database.password());
    connection.setConnected(true);
    try {
        connection.readMetadata(QStringLiteral("select * from NO_SUCH_TABLE"));
        ADD_FAILURE() << "the statement ran";
    } catch (const db::DatabaseError &error) {
        EXPECT_EQ(error.refusal(), db::Refusal::None);
    }
}

// Windows' own words for a file that another process holds come as the
// system's error code with the engine's I/O error.
TEST(Refusal, TheSystemsCodesForAFileHeldElsewhereAreAFileInUse)
{
    // The vectors below hold the addresses of these two arrays as numbers, so the arrays must live
    // until refusalOf has read every row.
    char file[] = "C:\\tovek\\tovek.fdb";
    char open[] = "CreateFile (open)";
    const struct {
        const char *name;
        // A run of tags, each followed by its value, up to isc_arg_end. In the first row
        // isc_arg_gds brings isc_io_error, two strings follow, and isc_arg_win32 brings 32. The
        // first three rows differ only in that last number: 32 and 33 give FileInUse but 2 gives
        // FileNotOpened, so the I/O error alone does not settle the kind.
        ISC_STATUS_ARRAY status;
        db::Refusal refusal;
    } rows[] = {
        {"sharing violation",
         {isc_arg_gds, isc_io_error, isc_arg_string, ISC_STATUS(open), isc_arg_string, ISC_STATUS(file), isc_arg_gds,
          isc_io_open_err, isc_arg_win32, 32, isc_arg_end},
         db::Refusal::FileInUse},
        {"lock violation",
         {isc_arg_gds, isc_io_error, isc_arg_string, ISC_STATUS(open), isc_arg_string, ISC_STATUS(file), isc_arg_gds,
          isc_io_open_err, isc_arg_win32, 33, isc_arg_end},
         db::Refusal::FileInUse},
        {"file not found",
         {isc_arg_gds, isc_io_error, isc_arg_string, ISC_STATUS(open), isc_arg_string, ISC_STATUS(file), isc_arg_gds,
          isc_io_open_err, isc_arg_win32, 2, isc_arg_end},
         db::Refusal::FileNotOpened},
        {"another engine's lock",
         {isc_arg_gds, isc_io_error, isc_arg_string, ISC_STATUS(open), isc_arg_string, ISC_STATUS(file), isc_arg_gds,
          isc_already_opened, isc_arg_end},
         db::Refusal::FileInUse},
        {"a login refused later in a vector is none",
         {isc_arg_gds, isc_random, isc_arg_gds, isc_login, isc_arg_end},
         db::Refusal::None},
    };
    for (const auto &row : rows)
        EXPECT_EQ(db::refusalOf(row.status), row.refusal) << row.name;
}

#if !defined(_WIN32)
// Another program that holds the file with an embedded engine of its own:
// the engine's lock refuses this one's attach.
TEST(Refusal, AFileThatAnotherProgramHoldsIsInUse)
{
    fbtest::TestDatabase database;
    // This process must let go of the file first, or the other program could not be the only
    // holder.
    database.disconnect();
    {
        // The inner block sets how long the file is held: the holder is destroyed at its closing
        // brace, before the last attach.
        const fbtest::HoldingProgram other(database.path());
        ASSERT_TRUE(other.attached()) << other.answer().toStdString();
        EXPECT_EQ(refusalOfAttach(database.path(), {}), db::Refusal::FileInUse);
    }
    // The same attach now succeeds, which shows that the refusal came from the holder and not from
    // the path or the empty password.
    EXPECT_EQ(refusalOfAttach(database.path(), {}), std::nullopt);
}
#endif

}  // namespace
