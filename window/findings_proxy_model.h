#pragma once

#include "window/findings_filter.h"
#include "window/findings_model.h"
#include "window/findings_order.h"

#include <QSortFilterProxyModel>

namespace window {

// The findings as the table shows them: sorted by the clicked column
// (numbers as numbers, FindingsOrder) and filtered by a text
// (FindingsFilter). Both ask the findings model directly instead of going
// through its display texts, so that a million rows sort and filter within
// the time of a click or a keystroke.
class FindingsProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit FindingsProxyModel(FindingsModel *findings, QObject *parent = nullptr);

    // Keeps the rows whose table, key, column or text contain the text (case ignored).
    void setFilterText(const QString &text);
    const QString &filterText() const { return filterText_; }

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    FindingsModel *findings_;
    QString filterText_;
    FindingsOrder order_;
    FindingsFilter filter_;
};

}  // namespace window
