// The window's stop with a client library that cannot interrupt a call in
// progress (no fb_cancel_operation, as in clients older than Firebird 2.5):
// the stand-ins that the tests build over the real client
// (tests/support/CMakeLists.txt), held against the real client, on a server
// of the test's own that freezes while the run waits for its answer.

#include "check/check_runner.h"
#include "check/run_hold.h"
#include "report/progress_text.h"
#include "tests/support/kernel_waits.h"
#include "tests/support/own_server.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_events.h"
#include "tests/support/test_database.h"
#include "tests/window/form_fixture.h"
#include "tests/window/run_support.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

// Named: the unity build joins this file with others of the folder.
namespace older_client_window {

using check::RunHold;
using check::RunPoint;
using fbtest::kEventWaitMs;
using fbtest::kStopBoundMs;
using window::MainWindow;

struct Client {
    const char *name;
    QString library;
    bool canCancel;
};

const Client kClients[] = {
    {"the real client", QStringLiteral("libfbclient.so.2"), true},
    {"the InterBase interface alone", QStringLiteral(DK_STANDIN_CLIENTS "/isc/libfbclient.so.2"), false},
    {"the InterBase interface and fb_interpret",
     QStringLiteral(DK_STANDIN_CLIENTS "/isc-fb_interpret/libfbclient.so.2"), false},
};

class OlderClientWindow : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::ensureApplication();
        ASSERT_TRUE(server.started());
        fbtest::TestDatabase::Options options;
        options.serverAddress = server.address();
        options.password = server.password();
        database = std::make_unique<fbtest::TestDatabase>(options);
        database->execute({
            "create table A_FEW (NR integer not null primary key, D date)",
            "insert into A_FEW values (1, '2014-06-05 09:30:00')",
            "create table B_NEXT (NR integer not null primary key, D date)",
            "insert into B_NEXT values (1, '2014-06-05 09:30:00')",
        });
        database->disconnect();
    }

    void TearDown() override { server.thaw(); }

    // The window on the database through the client, its run started and
    // held before B_NEXT, then the server frozen and the run let go: its
    // next call waits for an answer that does not come.
    MainWindow &runIntoTheFrozenServer(guitest::FormFixture &fixture, const Client &client)
    {
        fixture.options.clientLibraryName = client.library;
        fixture.writeSettings("[COMMON]\r\nDatabaseName=" + database->connectionName().toUtf8() +
                              "\r\n[PASSWORD]\r\nSYSDBA=" + server.password().toUtf8() + "\r\n");
        MainWindow &form = fixture.create();
        EXPECT_TRUE(fixture.startupBoxes.empty());
        form.show();
        std::atomic<long> runThread{0};
        RunHold beforeNext(RunPoint::TableStart, QStringLiteral("B_NEXT"), 1,
                           [&] { runThread = fbtest::currentThreadId(); });
        form.runButton->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return beforeNext.reached(); }, kEventWaitMs));
        server.freeze();
        beforeNext.release();
        waiting = QTest::qWaitFor([&] { return fbtest::waitsToReceive(runThread); }, kEventWaitMs);
        return form;
    }

    guitest::ScratchFolder serverFolder;
    fbtest::OwnServer server{serverFolder.file(QStringLiteral("server"))};
    std::unique_ptr<fbtest::TestDatabase> database;
    guitest::TestFormats formats;
    bool waiting = false;
};

// "Stoppa" while the call waits: a client that can cancel ends the run
// within a second; with one that cannot, the band says that the stop waits
// for the database server, and the run stops once the server answers,
// without "Klar.", the table read before it kept.
TEST_F(OlderClientWindow, StopWaitsForTheServerWhereTheClientCannotCancel)
{
    for (const Client &client : kClients) {
        SCOPED_TRACE(client.name);
        guitest::FormFixture fixture;
        MainWindow &form = runIntoTheFrozenServer(fixture, client);
        ASSERT_TRUE(waiting) << "the run's thread never waited for the server";
        bool finished = false;
        QObject::connect(&form, &MainWindow::runFinished, [&] { finished = true; });
        QElapsedTimer sinceStop;
        sinceStop.start();
        form.runButton->click();
        const QString waitingText = report::stopWaitingText();
        if (client.canCancel) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, kEventWaitMs));
            EXPECT_LT(sinceStop.elapsed(), kStopBoundMs);
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return form.progressLabel->text() == waitingText; }, kStopBoundMs))
                << form.progressLabel->text().toStdString();
            // Still waiting, and still saying so, a good while later.
            QTest::qWait(3 * check::CheckRunner::kAbortAfterMs);
            EXPECT_FALSE(finished);
            EXPECT_TRUE(form.runInProgress());
            EXPECT_EQ(form.runButton->text(), "Stoppa");
            EXPECT_EQ(form.progressLabel->text(), waitingText);
            server.thaw();
            EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, kEventWaitMs));
        }
        server.thaw();
        EXPECT_FALSE(form.runInProgress());
        EXPECT_EQ(form.runButton->text(), "Kör");
        EXPECT_TRUE(form.progressLabel->text().startsWith(QStringLiteral("Stoppad efter")))
            << form.progressLabel->text().toStdString();
        const QStringList lines = guitest::logLines(*form.findingsView);
        ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines[0].startsWith(u"A_FEW "));
        EXPECT_FALSE(lines.contains(QStringLiteral("Klar.")));
    }
}

// Closing the window while the call waits closes it within a second with
// every client; one that cannot cancel is left to the call, which ends by
// itself once the server answers.
TEST_F(OlderClientWindow, ClosingTheWindowEndsWithinASecond)
{
    for (const Client &client : kClients) {
        SCOPED_TRACE(client.name);
        guitest::FormFixture fixture;
        MainWindow &form = runIntoTheFrozenServer(fixture, client);
        ASSERT_TRUE(waiting) << "the run's thread never waited for the server";
        QElapsedTimer sinceClose;
        sinceClose.start();
        form.close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, kEventWaitMs));
        const qint64 closedMs = sinceClose.elapsed();
        std::printf("%s: the window closed %lld ms after it was asked to\n", client.name,
                    static_cast<long long>(closedMs));
        EXPECT_LT(closedMs, kStopBoundMs);
        EXPECT_FALSE(form.runInProgress());
        EXPECT_FALSE(guitest::logLines(*form.findingsView).contains(QStringLiteral("Klar.")));
        EXPECT_EQ(check::CheckRunner::callsLeftBehind(), client.canCancel ? 0 : 1);
        server.thaw();
        EXPECT_TRUE(QTest::qWaitFor([] { return check::CheckRunner::callsLeftBehind() == 0; }, kEventWaitMs));
    }
}

}  // namespace older_client_window
