/*
 * Keeps the lines in a model and leaves their drawing to a delegate. Append stores a line at once
 * but queues one flushPending for the event loop, so Count and Lines can run ahead of the rows on
 * screen.
 */
#include "window/log_list_box.h"

#include "window/log_line_delegate.h"
#include "window/log_model.h"

#include <QMetaObject>

namespace window {

LogListBox::LogListBox(QWidget *parent)
    : QListView(parent), model_(new LogModel(this)), delegate_(new LogLineDelegate(this))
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
}

void LogListBox::Clear()
{
    model_->clear();
}

void LogListBox::Append(const QString &line)
{
    model_->append(line);
    // Lines appended outside a run still appear, at the next turn of the loop.
    if (!flushQueued_) {
        flushQueued_ = true;
        QMetaObject::invokeMethod(this, &LogListBox::flushPending, Qt::QueuedConnection);
    }
}

int LogListBox::Count() const
{
    return model_->count();
}

const QStringList &LogListBox::Lines() const
{
    return model_->lines();
}

void LogListBox::flushPending()
{
    // Cleared so that the next Append queues again; a queued call arriving after a direct one may
    // find nothing pending, and the model then returns at once.
    flushQueued_ = false;
    model_->flush();
}

void LogListBox::setTextIndent(int pixels)
{
    delegate_->setTextIndent(pixels);
    // The delegate only stores the indent, so the repaint is requested here.
    viewport()->update();
}

int LogListBox::textIndent() const
{
    return delegate_->textIndent();
}

}  // namespace window
