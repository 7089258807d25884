#include "platform/session_end.h"

#include "platform/termination_signals.h"

#include <QStringList>

#include <windows.h>

namespace platform {
namespace {

std::function<int()> &sessionEndCallback()
{
    static std::function<int()> callback;
    return callback;
}

// The reasons of the blocks that live, the newest last.
QStringList &blockReasons()
{
    static QStringList reasons;
    return reasons;
}

LRESULT CALLBACK sessionWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_QUERYENDSESSION:
        // Nothing is asked of the user: the program's work ends in order
        // when the session does end, and a log being written says so
        // meanwhile (SessionEndBlock).
        return TRUE;
    case WM_ENDSESSION:
        if (wParam && sessionEndCallback()) {
            const std::function<int()> callback = std::move(sessionEndCallback());
            sessionEndCallback() = nullptr;
            endProcessNow(callback());
        }
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Made on first use, on the thread that pumps the application's messages;
// null where the system has no window station to make it in.
HWND sessionWindow()
{
    static const HWND window = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = sessionWindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"DatumkontrollSessionEnd";
        RegisterClassW(&windowClass);
        // A top-level window that is never shown: a message-only one would
        // not get the session's messages, which go to top-level windows.
        return CreateWindowExW(0, windowClass.lpszClassName, L"Datumkontroll", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                               nullptr, windowClass.hInstance, nullptr);
    }();
    return window;
}

void showReason(const QString &reason)
{
    if (const HWND window = sessionWindow())
        ShutdownBlockReasonCreate(window, reinterpret_cast<const wchar_t *>(reason.utf16()));
}

}  // namespace

void onSessionEnd(std::function<int()> callback)
{
    sessionEndCallback() = std::move(callback);
    sessionWindow();
}

SessionEndBlock::SessionEndBlock(const QString &reason)
{
    blockReasons().append(reason);
    showReason(reason);
}

SessionEndBlock::~SessionEndBlock()
{
    QStringList &reasons = blockReasons();
    reasons.removeLast();
    if (!reasons.isEmpty())
        showReason(reasons.constLast());
    else if (const HWND window = sessionWindow())
        ShutdownBlockReasonDestroy(window);
}

}  // namespace platform
