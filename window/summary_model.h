#pragma once

#include "check/finding.h"

#include <QAbstractTableModel>
#include <QHash>

#include <vector>

namespace window {

// The findings counted per table and column: how many, the lengths their
// texts have, and the earliest and latest stored value. Where a user with
// thousands of findings starts: a handful of rows.
class SummaryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TableColumn, ColumnColumn, CountColumn, LengthsColumn, FirstColumn, LastColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void add(const QList<check::Finding> &findings);
    void clear();

private:
    struct Entry {
        QString table;
        QString column;
        qint64 count = 0;
        std::vector<int> lengths;  // in order
        check::StoredValue first;
        check::StoredValue last;
    };
    static QString lengthsText(const std::vector<int> &lengths);
    void addTo(int row, const check::Finding &finding);

    std::vector<Entry> entries_;
    QHash<QString, int> rows_;  // "table\ncolumn"
    int lastRow_ = -1;
};

}  // namespace window
