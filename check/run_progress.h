#pragma once

#include "check/progress.h"

#include <QElapsedTimer>
#include <QObject>

namespace check {

class CheckRunner;

// How far the runner's run has come, kept from its signals for a front end
// that shows it now and then: the window's band, the command line's
// progress line.
class RunProgress : public QObject {
public:
    explicit RunProgress(const CheckRunner &runner, QObject *parent = nullptr);

    // A run begins: everything back to nothing, and the clock from now.
    void restart();
    // The figures so far, with the time since restart().
    Progress current() const;

private:
    Progress progress_;
    QElapsedTimer clock_;
};

}  // namespace check
