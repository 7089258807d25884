#include "window/log_view.h"

#include "window/log_line_delegate.h"
#include "window/log_model.h"

#include <QScrollBar>

namespace window {

LogView::LogView(QWidget *parent) : QListView(parent), model_(new LogModel(this)), delegate_(new LogLineDelegate(this))
{
    setModel(model_);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setDragEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    // Showing new lines lays the whole list out again; on a long log that
    // costs more than the lines themselves, so they are shown in batches.
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(kFlushIntervalMs);
    connect(&flushTimer_, &QTimer::timeout, this, &LogView::flushPending);
}

void LogView::clear()
{
    flushTimer_.stop();
    model_->clear();
}

void LogView::appendLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    model_->append(lines);
    if (!flushTimer_.isActive())
        flushTimer_.start();
}

int LogView::count() const
{
    return model_->count();
}

const QStringList &LogView::lines() const
{
    return model_->lines();
}

// The newest line comes into view, unless the user has scrolled up to read.
void LogView::flushPending()
{
    flushTimer_.stop();
    if (!model_->hasPending())
        return;
    const QScrollBar *bar = verticalScrollBar();
    const bool followingTheEnd = bar->value() == bar->maximum();
    model_->flush();
    if (followingTheEnd)
        scrollToBottom();
}

void LogView::setTextIndent(int pixels)
{
    delegate_->setTextIndent(pixels);
    viewport()->update();
}

int LogView::textIndent() const
{
    return delegate_->textIndent();
}

}  // namespace window
