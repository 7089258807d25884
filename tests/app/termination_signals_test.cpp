#include "platform/termination_signals.h"
#include "tests/app/app_test_support.h"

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
