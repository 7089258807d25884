#pragma once

#include <QString>

#include <functional>

namespace platform {

// The end of the user's session (logoff, shutdown, an installer that asks
// running programs to close). Windows asks every program with
// WM_QUERYENDSESSION and WM_ENDSESSION, sent to its top-level windows, and
// may end the process at any moment once it has answered the second; a
// program that loads user32, as Qt does in both modes, gets no console
// event for it. Here the callback then runs, on the thread of the
// application object, and must have ended the program's work in order
// when it returns: the process ends with the status it returns, at once.
// A hidden top-level window of the program's own takes the messages, also
// where the program has no window (the command line). Elsewhere the end of
// a session comes as SIGTERM (termination_signals.h), and callback is
// never called. Needs the application object; call once.
void onSessionEnd(std::function<int()> callback);

// While one lives, a logoff or shutdown that waits for the program shows
// reason as the one the program gives for holding it up (Windows'
// ShutdownBlockReasonCreate): a log is being written. Nothing elsewhere. On
// the thread of the application object.
class SessionEndBlock {
public:
    explicit SessionEndBlock(const QString &reason);
    ~SessionEndBlock();
    SessionEndBlock(const SessionEndBlock &) = delete;
    SessionEndBlock &operator=(const SessionEndBlock &) = delete;
};

}  // namespace platform
