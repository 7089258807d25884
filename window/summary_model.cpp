/*
 * Groups findings into one row per table and column and offers the rows as a flat, read-only table
 * model. A batch passed to add is sorted into rows, new ones appended as needed, and addTo updates
 * the tallies that data later turns into cell values. entries_ holds the rows in order of first
 * appearance, rows_ maps a table and column to an index there, and lastRow_ repeats the latest
 * such index. Rows are appended and never moved or removed singly, so those indexes hold until
 * clear drops all three together.
 */
#include "window/summary_model.h"

#include <QLocale>

#include <algorithm>

namespace window {

namespace {

const QString kSummaryHeaders[SummaryModel::ColumnCount] = {
    QStringLiteral("Tabell"),
    QStringLiteral("Kolumn"),
    QStringLiteral("Antal"),
    QStringLiteral("Längder"),
    QStringLiteral("Första lagrade värde"),
    QStringLiteral("Sista lagrade värde"),
};

}  // namespace

int SummaryModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(entries_.size());
}

int SummaryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return kSummaryHeaders[section];
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && (section == FirstColumn || section == LastColumn))
        return QStringLiteral("Det tidigaste och det senaste lagrade värdet bland kolumnens felaktiga datum");
    // Row headers and other roles fall through to Qt's defaults.
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString SummaryModel::lengthsText(const std::vector<int> &lengths)
{
    QStringList parts;
    for (const int length : lengths)
        parts << QString::number(length);
    return parts.join(QStringLiteral(", "));
}

QVariant SummaryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(entries_.size()))
        return {};
    const Entry &entry = entries_[std::size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case TableColumn: return entry.table;
        case ColumnColumn: return entry.column;
        // A number, so that the count sorts as one.
        case CountColumn:
            return role == Qt::DisplayRole ? QVariant(entry.count) : QVariant(QString::number(entry.count));
        case LengthsColumn: return lengthsText(entry.lengths);
        case FirstColumn: return entry.first.isoText();
        case LastColumn: return entry.last.isoText();
        default: break;
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == CountColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void SummaryModel::add(const QList<check::Finding> &findings)
{
    // Both start beyond any row, so the first finding sets them, and an empty batch leaves
    // lastChanged at -1 and sends no signal.
    int firstChanged = std::numeric_limits<int>::max();
    int lastChanged = -1;
    for (const check::Finding &finding : findings) {
        // Findings of one column often come one after another.
        int row = lastRow_;
        if (row >= 0 && entries_[std::size_t(row)].column == finding.column &&
            entries_[std::size_t(row)].table == finding.table) {
            addTo(row, finding);
            firstChanged = std::min(firstChanged, row);
            lastChanged = std::max(lastChanged, row);
            continue;
        }
        // The line break keeps the two names apart: "ab" with "c" and "a" with "bc" get different
        // keys.
        const QString key = finding.table + u'\n' + finding.column;
        auto found = rows_.constFind(key);
        if (found == rows_.constEnd()) {
            row = int(entries_.size());
            // Views and proxies must hear of the row before entries_ grows. It arrives with a
            // count of 0; the dataChanged after the loop brings the real one.
            beginInsertRows({}, row, row);
            Entry entry;
            entry.table = finding.table;
            entry.column = finding.column;
            // Both ends start from a real value, so that addTo never compares with a default one.
            entry.first = finding.stored;
            entry.last = finding.stored;
            entries_.push_back(std::move(entry));
            rows_.insert(key, row);
            endInsertRows();
        } else {
            row = *found;
        }
        lastRow_ = row;
        addTo(row, finding);
        firstChanged = std::min(firstChanged, row);
        lastChanged = std::max(lastChanged, row);
    }
    // One signal covers the batch: changes in rows 2 and 5 are announced as 2 to 5, unchanged rows
    // between them included.
    if (lastChanged >= 0)
        emit dataChanged(index(firstChanged, 0), index(lastChanged, ColumnCount - 1));
}

void SummaryModel::addTo(int row, const check::Finding &finding)
{
    Entry &entry = entries_[std::size_t(row)];
    ++entry.count;
    const int length = int(finding.text.size());
    // Keeps the lengths ascending and distinct: 9 added to 8, 10 goes in before the 10, while a
    // second 10 changes nothing.
    const auto at = std::lower_bound(entry.lengths.begin(), entry.lengths.end(), length);
    if (at == entry.lengths.end() || *at != length)
        entry.lengths.insert(at, length);
    entry.first = std::min(entry.first, finding.stored);
    entry.last = std::max(entry.last, finding.stored);
}

void SummaryModel::clear()
{
    beginResetModel();
    entries_.clear();
    rows_.clear();
    // An index kept from before would point past the emptied entries_.
    lastRow_ = -1;
    endResetModel();
}

}  // namespace window
