#include "tests/support/slow_table.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"
#include "tests/window/gui_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// An X server of the test's own, on a display number it chooses itself, which
// the test kills as a user's X server dies.
class OwnDisplay {
public:
    OwnDisplay()
    {
        server_.setProgram(QStringLiteral("Xvfb"));
        // The display's number comes on standard output once it takes clients.
        server_.setArguments({"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start();
        server_.waitForStarted(30000);
        QElapsedTimer waited;
        waited.start();
        while (!server_.canReadLine() && server_.state() == QProcess::Running && waited.elapsed() < 30000)
            server_.waitForReadyRead(100);
        const QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty())
            name_ = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~OwnDisplay()
    {
        if (server_.state() != QProcess::NotRunning)
            kill();
    }
    OwnDisplay(const OwnDisplay &) = delete;
    OwnDisplay &operator=(const OwnDisplay &) = delete;

    // ":N"; empty when the server did not start.
    const QString &name() const { return name_; }
    void kill()
    {
        server_.kill();
        server_.waitForFinished(30000);
    }

private:
    QProcess server_;
    QString name_;
};

// The window program (window_program_driver.cpp, the program with a hand on
// "Kör") in a folder of its own with its settings file, on the given display.
class Program {
public:
    Program(const QString &databaseName, const QString &password, const QString &display, bool run)
    {
        const QString program = folder_.file(QStringLiteral("datumkontroll"));
        QFile::copy(QStringLiteral(DK_DRIVER), program);
        QByteArray settings = "[COMMON]\r\nDatabaseName=" + databaseName.toUtf8() + "\r\n";
        if (!password.isEmpty())
            settings += "[PASSWORD]\r\nSYSDBA=" + password.toUtf8() + "\r\n";
        guitest::writeFile(folder_.file(QStringLiteral("tovek.ini")), settings);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"WAYLAND_DISPLAY", "ISC_PASSWORD", "ISC_USER"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // C writes dates as "15 Jun 2014 09:30:00": a day of two digits is a finding.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        if (run)
            environment.insert(QStringLiteral("DK_DRIVER_RUN"), QStringLiteral("1"));
        // What the program leaves when Qt ends it is no leak of its own; and
        // libxkbcommon-x11, which Qt's X11 plugin uses at start, hands
        // strndup() keymap names that are not terminated, which the strict
        // string checks take for an overflow.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        const QString relaxed = QStringLiteral("detect_leaks=0:strict_string_checks=0");
        environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer.isEmpty() ? relaxed : sanitizer + u':' + relaxed);
        child_.setProcessEnvironment(environment);
        child_.start(program, {});
        child_.waitForStarted(30000);
    }
    ~Program()
    {
        if (child_.state() != QProcess::NotRunning) {
            child_.kill();
            child_.waitForFinished(30000);
        }
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Waits up to ms for the word on a line of its own; false on time-out or
    // when the program ended first.
    bool waitFor(const QByteArray &word, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            while (child_.canReadLine()) {
                const QByteArray line = child_.readLine().trimmed();
                said_ << line;
                if (line == word)
                    return true;
            }
            if (child_.state() == QProcess::NotRunning || waited.elapsed() > ms)
                return false;
            child_.waitForReadyRead(50);
        }
    }
    bool hasSaid(const QByteArray &word)
    {
        waitFor(QByteArray(), 0);  // takes what came meanwhile
        return said_.contains(word);
    }
    void signal(int number) { ::kill(pid_t(child_.processId()), number); }
    bool waitForEnd(int ms) { return child_.waitForFinished(ms); }
    QProcess &process() { return child_; }

private:
    guitest::ScratchFolder folder_;
    QProcess child_;
    QList<QByteArray> said_;
};

enum class When { DuringARun, AfterARun };

// The user's X server dies (or is killed) while the program shows its window,
// alone or together with a SIGTERM, as at a log-out: Qt ends the process then.
// The program ends on its own within a few seconds, by an exit status and not
// by a signal, after it has stopped the run and closed the attachment (no
// thread of it in the client when the client's exit handlers run).
TEST(DisplayLoss, TheProgramStopsTheRunAndEndsWithAStatus)
{
    const fbtest::TestServer server = fbtest::testServer();
    ASSERT_TRUE(server.available()) << "no test server running";
    // Every row a finding (a day of two digits), so that rows and findings
    // stream all the time.
    const QString fill = QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < %1) do begin "
        "insert into A_BIG values (:i, cast('2014-06-15 09:30:00' as date) + :i / 86400.0); i = i + 1; end end");
    const QString table = QStringLiteral("create table A_BIG (NR integer not null primary key, D date)");
    fbtest::TestDatabase::Options remote;
    remote.serverAddress = server.address;
    remote.password = server.password;
    fbtest::TestDatabase throughServer(remote);
    fbtest::TestDatabase embedded;
    // A run over these streams findings and then waits in the slow table's
    // fetch, for hours: it is going on whenever the display goes.
    for (fbtest::TestDatabase *database : {&throughServer, &embedded}) {
        database->execute({table, fill.arg(200000)});
        fbtest::addSlowTable(*database);
    }
    fbtest::TestDatabase small;
    small.execute({table, fill.arg(100)});
    small.disconnect();

    const struct {
        const char *name;
        fbtest::TestDatabase &database;
        When when;
    } situations[] = {
        {"during a run through the server", throughServer, When::DuringARun},
        {"during a run on the embedded engine", embedded, When::DuringARun},
        {"after a run on the embedded engine", small, When::AfterARun},
    };
    for (const auto &situation : situations) {
        for (const bool withTerm : {false, true}) {
            const std::string name = std::string(situation.name) + (withTerm ? ", with SIGTERM" : "");
            OwnDisplay display;
            ASSERT_FALSE(display.name().isEmpty()) << name << ": Xvfb did not start";
            Program program(situation.database.connectionName(), situation.database.password(), display.name(), true);
            ASSERT_TRUE(program.waitFor("shown", 60000)) << name;
            const QByteArray awaited = situation.when == When::DuringARun ? "reading" : "ended";
            ASSERT_TRUE(program.waitFor(awaited, 60000)) << name;
            if (situation.when == When::DuringARun) {
                ASSERT_FALSE(program.hasSaid("ended")) << name << ": the run ended before the display went";
            }
            QElapsedTimer sinceKill;
            sinceKill.start();
            display.kill();
            if (withTerm)
                program.signal(SIGTERM);
            const bool ended = program.waitForEnd(30000);
            const qint64 endMs = sinceKill.elapsed();
            std::printf("%s: ended %lld ms after the display, status %d\n", name.c_str(), static_cast<long long>(endMs),
                        program.process().exitCode());
            ASSERT_TRUE(ended) << name << ": still running 30 s after the display went";
            const QByteArray errors = program.process().readAllStandardError();
            EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit) << name << ": " << errors.toStdString();
            const int status = program.process().exitCode();
            if (withTerm)
                EXPECT_TRUE(status == 0 || status == 1) << name << ": status " << status;
            else
                EXPECT_EQ(status, 1) << name;
            for (const char *report : {"AddressSanitizer", "runtime error", "blev inte klart"})
                EXPECT_FALSE(errors.contains(report)) << name << ": " << errors.toStdString();
        }
    }
}

}  // namespace
