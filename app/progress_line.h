#pragma once

#include <QObject>
#include <QTimer>

namespace check {
class RunProgress;
}

namespace app {

// The command line's progress: one line on standard error, rewritten at
// most ten times a second, and at the end the run's result in its place.
class ProgressLine : public QObject {
public:
    // Shows what source has at each tick.
    explicit ProgressLine(const check::RunProgress &source, QObject *parent = nullptr);

    // Replaces the line by the final text and ends it.
    void finish(const QString &text);

private:
    void show();

    const check::RunProgress &source_;
    QTimer timer_;
    int shownWidth_ = 0;
};

}  // namespace app
