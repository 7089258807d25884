#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace fbtest {

// An application object for tests that need an event loop but no windows;
// made on first use and kept for the rest of the test program.
inline void ensureCoreApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "tests";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// Turns the event loop until done() holds or ms have passed; false on time-out.
inline bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace fbtest
