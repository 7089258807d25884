// The program, run as a child, with a client library older than Firebird
// 2.5 as a suite may carry one: the stand-ins that the tests build over the
// real client (tests/support/CMakeLists.txt), found as libfbclient.so.2
// through LD_LIBRARY_PATH as the program finds its client. Each is held
// against the real client, through a server of the test's own whose
// SYSDBA has å ä ö in the password.

#include "db/connection.h"
#include "tests/app/app_test_support.h"
#include "tests/support/own_server.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_events.h"
#include "tests/support/slow_table.h"
#include "tests/support/test_database.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

// Named: the unity build joins this file with others of the folder.
namespace older_client_program {

using fbtest::kEventWaitMs;
using fbtest::kStopBoundMs;

struct Client {
    const char *name;
    QString folder;  // for LD_LIBRARY_PATH; empty for the real client
};

const Client kClients[] = {
    {"the real client", {}},
    {"the InterBase interface alone", QStringLiteral(DK_STANDIN_CLIENTS "/isc")},
    {"the InterBase interface and fb_interpret", QStringLiteral(DK_STANDIN_CLIENTS "/isc-fb_interpret")},
};

struct Ran {
    int status = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

QProcessEnvironment environmentFor(const Client &client)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ISC_PASSWORD", "ISC_USER"})
        environment.remove(QString::fromLatin1(name));
    // Formats that make findings of many lengths.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    if (!client.folder.isEmpty())
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), client.folder);
    return environment;
}

Ran run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
        const std::function<void(QProcess &)> &meanwhile = {})
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    Ran ran;
    if (!child.waitForStarted(10000))
        return ran;
    if (meanwhile)
        meanwhile(child);
    if (!child.waitForFinished(kEventWaitMs)) {
        child.kill();
        child.waitForFinished();
    }
    ran.crashed = child.exitStatus() == QProcess::CrashExit;
    ran.status = ran.crashed ? -1 : child.exitCode();
    ran.out = child.readAllStandardOutput();
    ran.err = child.readAllStandardError();
    return ran;
}

class OlderClientProgram : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        apptest::ensureProgramApplication();
        folder = new guitest::ScratchFolder;
        server = new fbtest::OwnServer(folder->file(QStringLiteral("server")));
        if (!server->started())
            return;
        fbtest::TestDatabase::Options options;
        options.serverAddress = server->address();
        options.password = server->password();
        // The suite's database: findings in tables with and without a key,
        // key values of Windows-1252's own letters.
        suite = new fbtest::TestDatabase(options);
        suite->execute({
            "create table KUND (NR integer not null primary key, NAMN varchar(40), REGDATUM date, ANDRAD date)",
            "insert into KUND values (1, 'Åsa Öberg', '2014-06-05', '2014-06-05 13:45:07')",
            "insert into KUND values (2, 'Per', '2014-12-24', '2014-12-24 00:00:00')",
            "insert into KUND values (3, null, null, '2001-01-01 09:05:00')",
            "create table ORDERRAD (ORDERNO integer not null, RAD varchar(20) not null, LEVERANS date, "
            "primary key (ORDERNO, RAD))",
            "insert into ORDERRAD values (512, _ISO8859_1 x'80' || ' rad 1', '2020-02-02 02:02:02')",
            "insert into ORDERRAD values (512, _ISO8859_1 x'96' || ' rad 2', '2020-12-12 10:10:10')",
            "create table LOGG (HANDELSE varchar(40), TIDPUNKT date)",
            "insert into LOGG values ('start', '2019-03-04 05:06:07')",
        });
        // SYSDBA's password as a suite's administrator may choose it; the
        // attachment above stays, and drops the database at the end.
        password = QStringLiteral("Lösen-åäö-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        suite->execute(QStringLiteral("alter user SYSDBA password '%1'").arg(password));
        options.password = password;
        slow = new fbtest::TestDatabase(options);
        fbtest::addSlowTable(*slow);
    }

    static void TearDownTestSuite()
    {
        if (server)
            server->thaw();
        delete slow;
        delete suite;
        delete server;
        delete folder;
        slow = suite = nullptr;
        server = nullptr;
        folder = nullptr;
    }

    void SetUp() override
    {
        if (!server || !server->started())
            GTEST_SKIP() << "no server of the test's own";
    }

    // tovek.ini in UTF-8 naming the database, with a password for SYSDBA.
    QString settings(const fbtest::TestDatabase &database, const QString &sysdbaPassword) const
    {
        const QString path = scratch.file(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".ini"));
        guitest::writeFile(path, "[COMMON]\r\nDatabaseName=" + database.connectionName().toUtf8() +
                                     "\r\n[PASSWORD]\r\nSYSDBA=" + sysdbaPassword.toUtf8() + "\r\n");
        return path;
    }

    // Statements of other attachments that the server is working on, whose
    // text names the table.
    static int statementsRunningOn(const QString &table)
    {
        db::Connection observer(QStringLiteral("observer"));
        observer.databaseName = slow->connectionName();
        observer.connectParams.setPassword(password);
        observer.setConnected(true);
        const QList<QStringList> rows = observer.readMetadata(
            QStringLiteral("select cast(count(*) as varchar(12)) from mon$statements where mon$state = 1 and "
                           "mon$attachment_id <> current_connection and mon$sql_text containing '%1'")
                .arg(table));
        return rows.value(0).value(0).toInt();
    }

    // Once the child's run waits inside the server's work on B_SLOW, the
    // server is frozen and the child signalled: how long it then lived.
    static qint64 signalWhileFrozen(QProcess &child, int signal, bool &waiting)
    {
        waiting = QTest::qWaitFor(
            [&] { return child.state() != QProcess::Running || statementsRunningOn(QStringLiteral("B_SLOW")) > 0; },
            kEventWaitMs);
        waiting = waiting && child.state() == QProcess::Running;
        server->freeze();
        // The client's next word from the server never comes.
        QTest::qWait(200);
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        if (child.state() == QProcess::Running && child.processId() > 0)
            ::kill(pid_t(child.processId()), signal);
        child.waitForFinished(kEventWaitMs);
        const qint64 ms = sinceSignal.elapsed();
        server->thaw();
        return ms;
    }

    static inline guitest::ScratchFolder *folder = nullptr;
    static inline fbtest::OwnServer *server = nullptr;
    static inline fbtest::TestDatabase *suite = nullptr;
    static inline fbtest::TestDatabase *slow = nullptr;
    static inline QString password;
    guitest::ScratchFolder scratch;
};

// The whole check's log, and its exit status, are the real client's byte
// for byte: the same findings, key values and texts, with the password of
// the settings file taken as it is meant.
TEST_F(OlderClientProgram, AWholeCheckLogsAsWithTheRealClient)
{
    const QString ini = settings(*suite, password);
    QByteArray realLog;
    for (const Client &client : kClients) {
        SCOPED_TRACE(client.name);
        const QString output = scratch.file(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".txt"));
        const Ran ran = run(QStringLiteral(DK_PROGRAM), {"--check", "--settings", ini, "--output", output, "--quiet"},
                            environmentFor(client));
        EXPECT_FALSE(ran.crashed);
        EXPECT_EQ(ran.status, 1) << ran.err.toStdString();
        EXPECT_EQ(ran.err, "");
        const QByteArray log = guitest::readFile(output);
        if (realLog.isNull()) {
            realLog = log;
            ASSERT_GE(log.count('='), 5) << log.toStdString();
            EXPECT_TRUE(log.contains("\x80 rad 1")) << "the key value in Windows-1252";
            EXPECT_TRUE(log.endsWith("Klar.\r\n"));
        } else {
            EXPECT_EQ(log, realLog);
        }
    }
}

// A wrong password is told in the real client's words, on one line, and
// the line after it says what to check, with the status of a check that
// could not run.
TEST_F(OlderClientProgram, AWrongPasswordReadsAsWithTheRealClient)
{
    const QString ini = settings(*suite, password + QStringLiteral("-fel"));
    QByteArray realError;
    for (const Client &client : kClients) {
        SCOPED_TRACE(client.name);
        const Ran ran = run(QStringLiteral(DK_PROGRAM), {"--check", "--settings", ini}, environmentFor(client));
        EXPECT_FALSE(ran.crashed);
        EXPECT_EQ(ran.status, 2);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err.count('\n'), 2) << ran.err.toStdString();
        EXPECT_FALSE(ran.err.contains(password.toUtf8()));
        if (realError.isNull()) {
            realError = ran.err;
            EXPECT_TRUE(realError.startsWith("datumkontroll: Your user name and password are not defined"))
                << realError.toStdString();
            EXPECT_TRUE(realError.contains("[PASSWORD]")) << realError.toStdString();
        } else {
            EXPECT_EQ(ran.err, realError);
        }
    }
}

// A signal while the client waits on a server that has stopped answering:
// the program ends within a second with the signal's status, and leaves no
// output behind, whether or not the client can interrupt the call. A client
// that cannot is left to it, and the program says so.
TEST_F(OlderClientProgram, ASignalEndsTheCheckWithinASecondAgainstAFrozenServer)
{
    const QString ini = settings(*slow, password);
    for (const Client &client : kClients) {
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(client.name) + (signal == SIGINT ? ", SIGINT" : ", SIGTERM"));
            const QString output = scratch.file(QStringLiteral("avbruten.txt"));
            bool waiting = false;
            qint64 endedMs = -1;
            const Ran ran = run(QStringLiteral(DK_PROGRAM), {"--check", "--settings", ini, "--output", output},
                                environmentFor(client),
                                [&](QProcess &child) { endedMs = signalWhileFrozen(child, signal, waiting); });
            std::printf("%s, signal %d: ended %lld ms after it\n", client.name, signal,
                        static_cast<long long>(endedMs));
            ASSERT_TRUE(waiting) << "the run never reached B_SLOW: " << ran.err.toStdString();
            EXPECT_LT(endedMs, kStopBoundMs);
            EXPECT_FALSE(ran.crashed);
            EXPECT_EQ(ran.status, 128 + signal) << ran.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(output));
            if (!client.folder.isEmpty()) {
                EXPECT_TRUE(ran.err.contains("programmet avslutas utan att v")) << ran.err.toStdString();
            }
        }
    }
}

// The window, asked to close (as the system asks at log-out) while the
// client waits on a frozen server, ends the program within a second.
TEST_F(OlderClientProgram, TheWindowEndsWithinASecondAgainstAFrozenServer)
{
    const QString program = scratch.file(QStringLiteral("datumkontroll"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DK_DRIVER), program));
    const QByteArray ini = guitest::readFile(settings(*slow, password));
    guitest::writeFile(scratch.file(QStringLiteral("tovek.ini")), ini);
    for (const Client &client : kClients) {
        SCOPED_TRACE(client.name);
        QProcessEnvironment environment = environmentFor(client);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DK_DRIVER_RUN"), QStringLiteral("1"));
        bool waiting = false;
        qint64 endedMs = -1;
        const Ran ran = run(program, {}, environment,
                            [&](QProcess &child) { endedMs = signalWhileFrozen(child, SIGTERM, waiting); });
        std::printf("%s, the window: ended %lld ms after SIGTERM\n", client.name, static_cast<long long>(endedMs));
        ASSERT_TRUE(waiting) << "the run never reached B_SLOW: " << ran.err.toStdString();
        EXPECT_LT(endedMs, kStopBoundMs);
        EXPECT_FALSE(ran.crashed);
        EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
        EXPECT_TRUE(ran.out.contains("shown\n")) << ran.out.toStdString();
    }
}

}  // namespace older_client_program
