#include "platform/termination_signals.h"
#include "db/connection.h"
#include "session/session.h"
#include "tests/app/app_test_support.h"
#include "tests/support/test_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

// The handler only notes the signal; the callback runs later, on the loop,
// with the signal's number. What the interrupted code had in errno stays.
TEST(TerminationSignals, ArriveAsACallOnTheEventLoop)
{
    apptest::ensureProgramApplication();
    platform::catchTerminationSignals();
    QList<int> caught;
    platform::onTerminationSignal([&caught](int signal) { caught << signal; });

    for (const int signal : {SIGTERM, SIGINT}) {
        const qsizetype before = caught.size();
        errno = EDOM;
        ASSERT_EQ(std::raise(signal), 0);  // the process must survive it
        EXPECT_EQ(errno, EDOM) << "the handler changed errno";
        EXPECT_EQ(caught.size(), before) << "called inside the signal handler";
        QElapsedTimer waited;
        waited.start();
        while (caught.size() == before && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(caught.size(), before + 1) << "signal " << signal;
        EXPECT_EQ(caught.last(), signal);
    }
}

}  // namespace

namespace {

// The client library sets a handler of its own when it attaches; start-up
// puts the program's back, so that the client never starts its own shutdown
// on a signal while the program ends in order.
TEST(TerminationSignals, StayTheProgramsAfterAnAttachment)
{
    platform::catchTerminationSignals();
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    fbtest::TestDatabase database;
    database.disconnect();
    guitest::ScratchFolder folder;
    guitest::writeFile(folder.file("tovek.ini"), "[COMMON]\r\nDatabaseName=" + database.path().toUtf8() + "\r\n");
    session::SessionOptions options;
    options.settingsFile = folder.file("tovek.ini");
    session::Session session(options);
    ASSERT_TRUE(session.readSettings());
    const std::unique_ptr<db::Connection> connection = session.takeConnection();
    session::Session::attach(*connection);
    ASSERT_TRUE(connection->isConnected());
    for (const int signal : {SIGTERM, SIGINT}) {
        struct sigaction after {};
        ASSERT_EQ(::sigaction(signal, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << signal;
    }
}

}  // namespace
