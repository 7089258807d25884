#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace window {

// The lines of the log: the only copy there is. Appended lines wait until
// the next flush before the view hears of them, so a run that appends many
// lines between two repaints costs one row insertion per batch.
class LogModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Throws LogFullError when the log cannot take the lines; those that fit stay.
    void append(const QStringList &lines);
    // Shows the lines appended since the last flush.
    void flush();
    void clear();

    // All lines, the waiting ones included.
    int count() const { return int(lines_.size()); }
    const QStringList &lines() const { return lines_; }
    bool hasPending() const { return shown_ < lines_.size(); }

private:
    QStringList lines_;
    int shown_ = 0;
};

}  // namespace window
