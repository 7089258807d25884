#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

int signalPipe[2] = {-1, -1};
// Signals caught and not yet taken by the event loop.
std::atomic<int> untaken{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Only async-signal-safe work here: the signal's number into the pipe. The
// handler can interrupt code that is about to read errno, so it keeps it.
// A signal that comes while the one before still waits for the event loop
// ends the process at once: the loop is busy, and whoever sent both wants out.
void onSignal(int signal)
{
    if (untaken.fetch_add(1) > 0)
        ::_exit(128 + signal);
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

void installHandlers()
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace

void catchTerminationSignals()
{
    if (signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;  // the signals keep whatever handling they have
    installHandlers();
}

void reassertTerminationSignals()
{
    if (signalPipe[0] >= 0)
        installHandlers();
}

void onTerminationSignal(std::function<void(int)> callback)
{
    catchTerminationSignals();
    if (signalPipe[1] < 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [callback = std::move(callback)] {
        char caught[16];
        ssize_t count;
        while ((count = ::read(signalPipe[1], caught, sizeof caught)) > 0) {
            untaken.fetch_sub(int(count));
            for (ssize_t i = 0; i < count; ++i)
                callback(int(caught[i]));
        }
    });
}

void endProcessNow(int status)
{
    std::fflush(nullptr);
    ::_exit(status);
}

}  // namespace platform
