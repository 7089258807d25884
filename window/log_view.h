#pragma once

#include <QListView>
#include <QStringList>
#include <QTimer>

namespace window {

class LogLineDelegate;
class LogModel;

// The list that holds and shows the log: unsorted lines of fixed height in
// the order appended, one selectable at a time, vertical scrolling only.
// New lines are shown in batches, at most every 100 ms.
class LogView : public QListView {
    Q_OBJECT
public:
    explicit LogView(QWidget *parent = nullptr);

    void clear();
    // Throws LogFullError when the log cannot take the lines.
    void appendLines(const QStringList &lines);
    void appendLine(const QString &line) { appendLines(QStringList{line}); }
    int count() const;

    // Every line in order, also those not shown yet.
    const QStringList &lines() const;
    // Shows the lines appended since the last flush now.
    void flushPending();

    // Pixels from the left edge of the view's area to the first character.
    void setTextIndent(int pixels);
    int textIndent() const;

    static constexpr int kFlushIntervalMs = 100;

private:
    LogModel *model_;
    LogLineDelegate *delegate_;
    QTimer flushTimer_;
};

}  // namespace window
