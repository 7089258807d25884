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

void LogModel::append(const QString &line)
{
    // Rows of an item view are counted in int.
    if (lines_.size() >= std::numeric_limits<int>::max())
        throw LogFullError();
    try {
        lines_.append(line);
    } catch (const std::bad_alloc &) {
        throw LogFullError();
    }
}

void LogModel::flush()
{
    if (!hasPending())
        return;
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
