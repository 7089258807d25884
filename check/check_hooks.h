#pragma once

#include <QString>

#include <functional>

namespace check {

// What a run asks of its surroundings; every hook may be left empty.
struct CheckHooks {
    // Let pending window messages through (repaint, input, closing).
    std::function<void()> ProcessMessages;
    // The statement of the table being read, for the progress label.
    std::function<void(const QString &)> SetProgress;
    // The run has begun (after the table list was read) and has ended, on every path.
    std::function<void()> RunStarted;
    std::function<void()> RunEnded;
};

}  // namespace check
