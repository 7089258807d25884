#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <vector>

// The console's Ctrl+C, Ctrl+Break and close stand for SIGINT and SIGTERM,
// so the program ends with the same statuses as elsewhere (130 and 143).
// The system calls the handler on a thread of its own; the callback runs on
// the application object's thread, as the signals' does on other systems.
namespace platform {
namespace {

constexpr int kSigterm = 15;

struct State {
    std::mutex mutex;
    std::vector<int> pending;
    std::vector<std::function<void(int)>> callbacks;
    int untaken = 0;  // caught and not yet taken by the event loop
};

State &state()
{
    static auto *s = new State;  // used by the handler thread until the process ends
    return *s;
}

void post(const std::function<void(int)> &callback, int signal)
{
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application,
            [callback, signal] {
                {
                    std::lock_guard lock(state().mutex);
                    state().untaken = 0;
                }
                callback(signal);
            },
            Qt::QueuedConnection);
    }
}

BOOL WINAPI onConsoleEvent(DWORD type)
{
    int signal = 0;
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: signal = SIGINT; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: signal = kSigterm; break;
    default: return FALSE;
    }
    State &s = state();
    {
        std::lock_guard lock(s.mutex);
        // A second request while the first still waits for the event loop:
        // the loop is busy, and whoever sent both wants out.
        if (++s.untaken > 1)
            endProcessNow(128 + signal);
        if (s.callbacks.empty())
            s.pending.push_back(signal);
        for (const auto &callback : s.callbacks)
            post(callback, signal);
    }
    // The system ends the process as soon as the handler of a closing console
    // returns; waiting here gives the orderly end (and its status) its time.
    if (signal == kSigterm)
        Sleep(5000);
    return TRUE;
}

}  // namespace

void catchTerminationSignals()
{
    static std::once_flag installed;
    std::call_once(installed, [] { SetConsoleCtrlHandler(onConsoleEvent, TRUE); });
}

// The client library here leaves the console's handlers alone.
void reassertTerminationSignals() {}

void onTerminationSignal(std::function<void(int)> callback)
{
    catchTerminationSignals();
    State &s = state();
    std::lock_guard lock(s.mutex);
    for (int signal : s.pending)
        post(callback, signal);
    s.pending.clear();
    s.callbacks.push_back(std::move(callback));
}

// The client library's threads may still wait on a server; nothing of the
// orderly end (the libraries' detach handlers included) runs.
void endProcessNow(int status)
{
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(status));
    ExitProcess(UINT(status));
}

}  // namespace platform
