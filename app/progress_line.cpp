#include "app/progress_line.h"

#include <QLocale>

#include <cstdio>

namespace app {

namespace {

void writeError(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

ProgressLine::ProgressLine(QObject *parent) : QObject(parent)
{
    clock_.start();
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The elapsed time moves even while a table yields nothing new.
        progress.elapsedMs = clock_.elapsed();
        show();
    });
    timer_.start();
}

void ProgressLine::show()
{
    const QString text = report::runningText(progress, QLocale::system());
    // Carriage return back to the start, and blanks over a longer line shown before.
    const int width = int(text.size());
    writeError(u'\r' + text + QString(qMax(0, shownWidth_ - width), u' '));
    shownWidth_ = width;
}

void ProgressLine::finish(const QString &text)
{
    timer_.stop();
    writeError(u'\r' + text + QString(qMax(0, shownWidth_ - int(text.size())), u' ') + u'\n');
    shownWidth_ = 0;
}

}  // namespace app
