#include "app/progress_line.h"

#include "app/standard_streams.h"
#include "check/run_progress.h"
#include "report/progress_text.h"

#include <QLocale>

namespace app {

ProgressLine::ProgressLine(const check::RunProgress &source, QObject *parent) : QObject(parent), source_(source)
{
    timer_.setInterval(100);
    // Every tick, also while a table yields nothing new: the elapsed time moves.
    connect(&timer_, &QTimer::timeout, this, &ProgressLine::show);
    timer_.start();
}

void ProgressLine::show()
{
    const QString text = report::runningText(source_.current(), QLocale::system());
    // Carriage return back to the start, and blanks over a longer line shown before.
    const int width = int(text.size());
    printTo(stderr, u'\r' + text + QString(qMax(0, shownWidth_ - width), u' '));
    shownWidth_ = width;
}

void ProgressLine::finish(const QString &text)
{
    timer_.stop();
    printTo(stderr, u'\r' + text + QString(qMax(0, shownWidth_ - int(text.size())), u' ') + u'\n');
    shownWidth_ = 0;
}

}  // namespace app
