#include "app/termination_signals.h"
#include "tests/app/app_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The handler only notes the signal; the callback runs later, on the loop.
TEST(TerminationSignals, ArriveAsACallOnTheEventLoop)
{
    apptest::ensureProgramApplication();
    int calls = 0;
    app::handleTerminationSignals([&calls] { ++calls; });

    for (const int signal : {SIGTERM, SIGINT}) {
        const int before = calls;
        ASSERT_EQ(std::raise(signal), 0);  // the process must survive it
        EXPECT_EQ(calls, before) << "called inside the signal handler";
        QElapsedTimer waited;
        waited.start();
        while (calls == before && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(calls, before + 1) << "signal " << signal;
    }
}

}  // namespace
