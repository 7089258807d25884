/*
 * Gives the program a right and a wrong password for a database on a server, then searches what it
 * shows, saves and prints for either one. The fixture makes the database and builds the settings
 * text that carries the password. The first test drives the window in this process and looks at
 * the error box, the log, the saved file and the statement label. The second runs the program as a
 * child process and looks at its command line and both output streams.
 */
#include "tests/app/app_test_support.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_events.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"
#include "tests/window/form_fixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using window::MainWindow;

// A database on the test run's server with one finding, and the settings
// that name it with a password of the test's choosing.
class PasswordOverServer : public testing::Test {
protected:
    void SetUp() override
    {
        server = fbtest::testServer();
        // The skip returns from SetUp, and gtest then leaves the test body out, so the database
        // pointer that is still null is not used.
        if (!server.available())
            GTEST_SKIP() << "no test server running";
        fbtest::TestDatabase::Options options;
        options.serverAddress = server.address;
        options.password = server.password;
        database = std::make_unique<fbtest::TestDatabase>(options);
        database->execute({"create table T (NR integer not null primary key, D date)",
                           "insert into T values (1, '2014-06-05 09:30:00')"});
        database->disconnect();
        apptest::ensureProgramApplication();
    }

    QByteArray settings(const QString &password) const
    {
        return "[COMMON]\r\nDatabaseName=" + database->connectionName().toUtf8() +
               "\r\n[PASSWORD]\r\nSYSDBA=" + password.toUtf8() + "\r\n";
    }

    // Neither the password nor any long piece of it.
    static void expectNoTraceOf(const QString &password, const QByteArray &bytes, const char *where)
    {
        // Compared as UTF-8 bytes, the form in which settings() writes the password. A password of
        // eight characters or fewer makes both searches the same; an empty one would be found in
        // anything and fail.
        EXPECT_FALSE(bytes.contains(password.toUtf8())) << where;
        EXPECT_FALSE(bytes.contains(password.left(8).toUtf8())) << where;
    }

    fbtest::TestServer server;
    std::unique_ptr<fbtest::TestDatabase> database;
};

TEST_F(PasswordOverServer, NotInErrorsLogOrSavedFile)
{
    // Holds the first four characters of the right password: "abcdefgh" gives "FelabcdLösen",
    // whose searched piece is "FelabcdL". The ö takes two bytes in UTF-8.
    const QString wrong = QStringLiteral("Fel%1Lösen").arg(server.password.left(4));
    {
        // The block ends this window and its fixture before the second one, with the right
        // password, is made.
        guitest::FormFixture fixture;
        fixture.options.clientLibraryName = platform::defaultClientLibraryName();
        fixture.writeSettings(settings(wrong));
        MainWindow &form = fixture.create();
        ASSERT_EQ(fixture.startupBoxes.size(), 1u);
        const QString text = fixture.startupBoxes.front().text;
        EXPECT_TRUE(text.contains(QStringLiteral("Your user name and password are not defined"))) << text.toStdString();
        expectNoTraceOf(wrong, text.toUtf8(), "error box");
        EXPECT_FALSE(form.controller().attachSucceeded());
    }
    guitest::FormFixture fixture;
    fixture.options.clientLibraryName = platform::defaultClientLibraryName();
    fixture.writeSettings(settings(server.password));
    MainWindow &form = fixture.create();
    ASSERT_TRUE(fixture.startupBoxes.empty());
    ASSERT_TRUE(form.controller().isConnected());
    const auto boxes = guitest::closingBoxes([&] { EXPECT_TRUE(guitest::runToEnd(form)); });
    EXPECT_TRUE(boxes.empty());
    const QString saved = fixture.folder.file(QStringLiteral("logg.txt"));
    // Stands in for the save dialog and answers with the path, so that the click below saves
    // without a person choosing a file.
    form.saveDialog.chooser = [&](QWidget *, const window::SaveFileDialog &) { return saved; };
    guitest::closingBoxes([&] { form.saveButton->click(); });
    const QByteArray file = guitest::readFile(saved);
    // An empty file would pass the search without proving anything.
    ASSERT_FALSE(file.isEmpty());
    expectNoTraceOf(server.password, file, "saved log");
    expectNoTraceOf(server.password, guitest::logLines(*form.findingsView).join(u'\n').toUtf8(), "log");
    expectNoTraceOf(server.password, form.statementLabel->text().toUtf8(), "progress label");
}

// The program, run as a child (with a hand on its window that says when
// the window shows, its attach at start ended): its command line, standard
// output and standard error hold no password, right or wrong.
TEST_F(PasswordOverServer, NotOnTheCommandLineOrTheOutputOfTheProgram)
{
    // The program looks for tovek.ini beside itself, so a copy of it runs from a folder where the
    // test may write that file.
    guitest::ScratchFolder folder;
    const QString program = folder.file(QStringLiteral("datumkontroll"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DK_DRIVER), program));
    // The wrong password is "Fel-", six characters of the right one and "-xyz", so its searched
    // piece ends in four characters of the real password.
    for (const QString &password : {server.password, QStringLiteral("Fel-") + server.password.left(6) + "-xyz"}) {
        const bool right = password == server.password;
        guitest::writeFile(folder.file(QStringLiteral("tovek.ini")), settings(password));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(program, {});
        ASSERT_TRUE(child.waitForStarted());
        // The window shows; with the wrong password, its start-up error box is open.
        QByteArray said;
        // Reading takes the bytes out of the process, so they are gathered in said for the search
        // at the end. A child that dies early ends the wait at once instead of using up the time.
        const bool shown = QTest::qWaitFor(
            [&] {
                said += child.readAllStandardOutput();
                return said.contains("shown\n") || child.state() != QProcess::Running;
            },
            fbtest::kEventWaitMs);
        EXPECT_TRUE(shown && said.contains("shown\n")) << (right ? "right" : "wrong") << " password";
        // Must be read while the child lives, since its /proc entry goes with it.
        const QByteArray commandLine = guitest::readFile(QStringLiteral("/proc/%1/cmdline").arg(child.processId()));
        EXPECT_FALSE(commandLine.isEmpty());
        expectNoTraceOf(password, commandLine, "command line");
        // Asked to end as the system asks at log-out, it ends, also from its
        // start-up error box (the wrong password's).
        ASSERT_GT(child.processId(), 0);
        ::kill(pid_t(child.processId()), SIGTERM);
        const bool ended = child.waitForFinished(fbtest::kEventWaitMs);
        EXPECT_TRUE(ended) << "SIGTERM did not end the program";
        if (!ended) {
            child.kill();
            child.waitForFinished(5000);
        }
        // A process killed by the signal's default action would count as a crash; a normal exit
        // with code 0 shows that the program handled SIGTERM itself.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        expectNoTraceOf(password, said + child.readAllStandardOutput(), "standard output");
        expectNoTraceOf(password, child.readAllStandardError(), "standard error");
    }
}

}  // namespace
