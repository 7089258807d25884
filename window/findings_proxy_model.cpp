#include "window/findings_proxy_model.h"

namespace window {

FindingsProxyModel::FindingsProxyModel(FindingsModel *findings, QObject *parent)
    : QSortFilterProxyModel(parent), findings_(findings), order_(*findings)
{
    setSourceModel(findings);
    // Rows that arrive during a run take their place in the order shown.
    setDynamicSortFilter(true);
    // Nothing is sorted until the user clicks a header.
    QSortFilterProxyModel::sort(-1);
    // A cleared model makes the ranks and the filter's answers stale.
    connect(findings, &QAbstractItemModel::modelReset, this, [this] {
        order_.clear();
        filter_ = FindingsFilter(*findings_, filterText_);
    });
}

void FindingsProxyModel::setFilterText(const QString &text)
{
    if (text == filterText_)
        return;
    filterText_ = text;
    filter_ = FindingsFilter(*findings_, text);
    // A new filter over many rows is shown anew: removing and inserting its
    // rows range by range costs the views a pass over every row per range.
    invalidate();
}

void FindingsProxyModel::sort(int column, Qt::SortOrder order)
{
    order_.prepare(column);
    QSortFilterProxyModel::sort(column, order);
}

bool FindingsProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid())
        return false;
    return filter_.accepts(sourceRow);
}

bool FindingsProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return order_.lessThan(left.row(), right.row(), left.column());
}

}  // namespace window
