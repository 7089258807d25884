#pragma once

#include <QString>

namespace check {

// The log a run writes its lines to; the window shows it, tests keep it in memory.
class CheckLog {
public:
    virtual ~CheckLog() = default;
    virtual void Clear() = 0;
    // May throw when the log cannot take another line; the run then ends.
    virtual void Append(const QString &line) = 0;
    virtual int Count() const = 0;
};

}  // namespace check
