/*
 * Holds lines in two stages: append adds to lines_ unseen by the view, and flush raises shown_ to
 * cover them. rowCount and data answer from shown_, so waiting lines stay hidden.
 */
#include "window/log_model.h"

#include "window/window_errors.h"

#include <limits>
#include <new>

namespace window {

int LogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shown_;
}

QVariant LogModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= shown_)
        return {};
    return lines_.at(index.row());
}

void LogModel::append(const QStringList &lines)
{
    // Rows of an item view are counted in int.
    const qsizetype room = std::numeric_limits<int>::max() - lines_.size();
    try {
        lines_.append(lines.mid(0, room));
    } catch (const std::bad_alloc &) {
        throw LogFullError();
    }
    if (lines.size() > room)
        throw LogFullError();
}

void LogModel::flush()
{
    if (!hasPending())
        return;
    // Both ends are inclusive: with 3 rows shown and 5 lines held, rows 3 to 4 are inserted.
    beginInsertRows({}, shown_, int(lines_.size()) - 1);
    shown_ = int(lines_.size());
    endInsertRows();
}

void LogModel::clear()
{
    beginResetModel();
    lines_.clear();
    shown_ = 0;
    endResetModel();
}

}  // namespace window
