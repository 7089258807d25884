#pragma once

#include "check/check_log.h"

#include <QListView>
#include <QStringList>

namespace window {

class LogLineDelegate;
class LogModel;

// The list that holds and shows the log: unsorted lines of fixed height in
// the order appended, one selectable at a time, vertical scrolling only.
class LogListBox : public QListView, public check::CheckLog {
    Q_OBJECT
public:
    explicit LogListBox(QWidget *parent = nullptr);

    void Clear() override;
    // The line is shown at the next flush or the next turn of the event loop.
    void Append(const QString &line) override;
    int Count() const override;

    // Every line in order, also those not shown yet.
    const QStringList &Lines() const;
    // Shows the lines appended since the last flush.
    void flushPending();

    // Pixels from the left edge of the view's area to the first character.
    void setTextIndent(int pixels);
    int textIndent() const;

private:
    LogModel *model_;
    LogLineDelegate *delegate_;
    bool flushQueued_ = false;
};

}  // namespace window
