/*
 * Holds findings in compact records: numbers into names_, an entry in texts_ and the stored value.
 * Cell texts are put together only when asked for. Rows arrive in two steps: appendFindings()
 * stores them and updates the widths without telling the views, and flush() then announces them.
 * Until then rowCount(), index() and data() leave them out, as they go by shown_.
 */
#include "window/findings_model.h"

#include "report/finding_reason.h"
#include "window/window_errors.h"

#include <algorithm>
#include <limits>
#include <new>

namespace window {

namespace {

// headerData() picks by section, so the order must be that of the column numbers.
const QString kHeaders[FindingsModel::ColumnCount] = {
    QStringLiteral("Tabell"),           QStringLiteral("Fält1"), QStringLiteral("Fält2"), QStringLiteral("Fält3"),
    QStringLiteral("Fel kolumn/värde"), QStringLiteral("Orsak"),
};

}  // namespace

FindingsModel::FindingsModel(QObject *parent) : QAbstractTableModel(parent) {}

FindingsModel::~FindingsModel() = default;

int FindingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shown_;
}

int FindingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// As the base class's, without asking rowCount() and columnCount() through
// their virtual calls: a sort makes tens of millions of indexes.
QModelIndex FindingsModel::index(int row, int column, const QModelIndex &parent) const
{
    // Checked against shown_, not the number of records, so a row still waiting for flush() has no
    // index.
    if (parent.isValid() || row < 0 || row >= shown_ || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column);
}

QVariant FindingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return kHeaders[section];
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case Key1Column:
        case Key2Column:
        case Key3Column:
            return QStringLiteral("Värdet i radens nyckelfält %1; fältets namn står i cellens tips och i tabellens")
                .arg(section - Key1Column + 1);
        case FindingColumn: return QStringLiteral("Kolumnen med det felaktiga datumet och dess text");
        case ReasonColumn: return QStringLiteral("Textens längd och de väntade längderna");
        default: break;
        }
    }
    return {};
}

QStringView FindingsModel::tableName(int row) const
{
    return names_.table(tableNumber(row)).name;
}

// Returns a reference into names_: do not hold it over appendFindings(), which may move the
// tables, or over clear(). The same goes for columnName().
const check::KeyNames &FindingsModel::keyNames(int row) const
{
    return names_.table(tableNumber(row)).keyNames;
}

QStringView FindingsModel::keyValue(int row, int key) const
{
    return PackedTexts::text(texts(row), Key1Piece + key);
}

const QString &FindingsModel::columnName(int row) const
{
    return names_.column(columnNumber(row));
}

QStringView FindingsModel::text(int row) const
{
    return PackedTexts::text(texts(row), TextPiece);
}

check::StoredValue FindingsModel::stored(int row) const
{
    return records_[std::size_t(row)].stored;
}

// Rebuilds a whole finding from its record. Key values and text are copied out of the packed
// store, so the result stays good after clear(). The row must be that of a stored record.
check::Finding FindingsModel::finding(int row) const
{
    const Record &record = records_[std::size_t(row)];
    const FindingNames::Table &table = names_.table(record.table);
    check::Finding finding;
    finding.table = table.name;
    finding.keyNames = table.keyNames;
    for (int i = 0; i < 3; ++i)
        finding.keyValues[std::size_t(i)] = PackedTexts::text(record.texts, Key1Piece + i).toString();
    finding.column = names_.column(record.column);
    finding.text = PackedTexts::text(record.texts, TextPiece).toString();
    finding.stored = record.stored;
    return finding;
}

QString FindingsModel::cellText(int row, int column) const
{
    switch (column) {
    case TableColumn: return tableName(row).toString();
    case Key1Column:
    case Key2Column:
    case Key3Column: return keyValue(row, column - Key1Column).toString();
    case FindingColumn: return columnName(row) + u'=' + text(row).toString();
    // Worked out from the text's length alone, so no reason is kept per row.
    case ReasonColumn: return report::findingReason(text(row).size());
    default: return {};
    }
}

QVariant FindingsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= shown_ || index.column() >= ColumnCount)
        return {};
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::DisplayRole)
        return cellText(row, column);
    if (role == Qt::ToolTipRole) {
        // The full text of what may be cut, and the names behind the values.
        const check::KeyNames &names = keyNames(row);
        switch (column) {
        case TableColumn: {
            QStringList keys;
            for (const QString &name : names)
                if (!name.isEmpty())
                    keys << name;
            const QString table = tableName(row).toString();
            return keys.isEmpty() ? table + QStringLiteral("\nUtan nyckelfält")
                                  : table + QStringLiteral("\nNyckelfält: ") + keys.join(QStringLiteral(", "));
        }
        case Key1Column:
        case Key2Column:
        case Key3Column: {
            const QString &name = names[std::size_t(column - Key1Column)];
            // An empty name means no key field in this place, so there is no value to explain.
            if (name.isEmpty())
                return {};
            return name + QStringLiteral(" = ") + keyValue(row, column - Key1Column).toString();
        }
        case FindingColumn:
            return cellText(row, column) + u'\n' + report::findingReason(text(row).size()) +
                   QStringLiteral("\nLagrat värde: ") + stored(row).isoText();
        case ReasonColumn: return cellText(row, column);
        default: return {};
        }
    }
    if (role == Qt::AccessibleTextRole)
        return cellText(row, column);
    return {};
}

// Keeps the greatest lengths in characters as rows are stored, so that no walk through the rows is
// needed; rows not yet flushed count too. In the finding column the equals sign adds one: a column
// name of 5 and a text of 10 give 16.
void FindingsModel::widen(const check::Finding &f)
{
    widest_[TableColumn] = std::max(widest_[TableColumn], f.table.size());
    for (int k = 0; k < 3; ++k)
        widest_[std::size_t(Key1Column + k)] =
            std::max(widest_[std::size_t(Key1Column + k)], f.keyValues[std::size_t(k)].size());
    widest_[FindingColumn] = std::max(widest_[FindingColumn], f.column.size() + 1 + f.text.size());
    // The reason's width follows from the longest text's.
    if (f.text.size() > longestValueText_) {
        longestValueText_ = f.text.size();
        widest_[ReasonColumn] = report::findingReason(longestValueText_).size();
    }
}

// Stores as many findings as fit and throws LogFullError when some are left over or memory runs
// out. Rows stored before that stay, and flush() can still show them. With 2147483640 records
// held, room is 7: of ten findings seven are stored, then the call throws.
void FindingsModel::appendFindings(const QList<check::Finding> &findings)
{
    // Rows of an item view are counted in int.
    const qsizetype room = std::numeric_limits<int>::max() - qsizetype(records_.size());
    try {
        for (qsizetype i = 0; i < findings.size() && i < room; ++i) {
            const check::Finding &f = findings[i];
            // The order must match the piece numbers by which the texts are read back: the key
            // values from Key1Piece on, and the text as TextPiece.
            const PackedTexts::Entry texts = texts_.store({&f.keyValues[0], &f.keyValues[1], &f.keyValues[2], &f.text});
            records_.push_back({names_.tableFor(f), names_.columnFor(f.column), texts, f.stored});
            widen(f);
        }
    } catch (const std::bad_alloc &) {
        throw LogFullError();
    }
    if (findings.size() > room)
        throw LogFullError();
}

void FindingsModel::flush()
{
    if (!hasPending())
        return;
    // The last row is inclusive: with 10 shown and 25 stored, rows 10 to 24 are announced. shown_
    // changes between the begin and end calls, as views expect of the row count. The limit in
    // appendFindings() keeps the casts within int.
    beginInsertRows({}, shown_, int(records_.size()) - 1);
    shown_ = int(records_.size());
    endInsertRows();
}

void FindingsModel::clear()
{
    beginResetModel();
    records_.clear();
    records_.shrink_to_fit();
    // Records refer to names_ and texts_, so all three are emptied together. Numbering starts
    // over, so a FindingsFilter made earlier must be made anew.
    names_.clear();
    texts_.clear();
    shown_ = 0;
    runEnd_.reset();
    widest_ = {};
    longestValueText_ = 0;
    endResetModel();
}

}  // namespace window
