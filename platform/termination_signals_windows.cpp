#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

#include <atomic>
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

// The system gives a closing console's handler 5 s before it ends the
// process its own way; the orderly end gets a second of them, then the
// program ends itself with the status of a stop: whatever holds the end
// (standard output into a pipe that no one reads, say) cannot make it
// another.
constexpr DWORD kCloseGraceMs = 1000;

// Logoff and shutdown come as these events only to services: a program that
// loads user32, as Qt does in both modes, gets WM_QUERYENDSESSION and
// WM_ENDSESSION instead (session_end_windows.cpp).
BOOL WINAPI onConsoleEvent(DWORD type)
{
    int signal = 0;
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: signal = SIGINT; break;
    case CTRL_CLOSE_EVENT: signal = kSigterm; break;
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
    // The system ends the process as soon as the handler of a closing
    // console returns; the orderly end, on the application's thread, ends it
    // first where it can.
    if (signal == kSigterm) {
        Sleep(kCloseGraceMs);
        // Not endProcessNow: its flush would wait on the stream that holds
        // the end up.
        TerminateProcess(GetCurrentProcess(), UINT(128 + signal));
    }
    return TRUE;
}

std::atomic<bool> installed{false};

}  // namespace

void catchTerminationSignals()
{
    if (!installed.exchange(true))
        SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

// Taken out first, so that it is on the list once, whether or not the list
// was emptied.
void reassertTerminationSignals()
{
    if (!installed.load())
        return;
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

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
