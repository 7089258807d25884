#pragma once

#include <QStyledItemDelegate>

namespace window {

// Draws a log line in one row of fixed height, from a fixed indent and cut
// at the right edge of the view (no "..." and no wrapping), so that the
// fixed-width fields of the lines stand under the column heading.
class LogLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LogLineDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    static constexpr int RowHeight = 14;

    void setTextIndent(int pixels) { textIndent_ = pixels; }
    int textIndent() const { return textIndent_; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int textIndent_ = 0;
};

}  // namespace window
