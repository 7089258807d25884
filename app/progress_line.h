#pragma once

#include "report/progress_text.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace app {

// The command line's progress: one line on standard error, rewritten at
// most ten times a second, and at the end the run's result in its place.
class ProgressLine : public QObject {
public:
    explicit ProgressLine(QObject *parent = nullptr);

    // What the next tick shows; its elapsed time is kept by the line itself.
    report::Progress progress;
    // Replaces the line by the final text and ends it.
    void finish(const QString &text);

private:
    void show();

    QTimer timer_;
    QElapsedTimer clock_;
    int shownWidth_ = 0;
};

}  // namespace app
