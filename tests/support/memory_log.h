#pragma once

#include "check/check_log.h"

#include <QStringList>

namespace fbtest {

// A log kept in memory, for running the check without a window.
class MemoryLog : public check::CheckLog {
public:
    void Clear() override { lines.clear(); }
    void Append(const QString &line) override { lines << line; }
    int Count() const override { return int(lines.size()); }
    QStringList lines;
};

}  // namespace fbtest
