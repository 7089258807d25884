#include "window/findings_model.h"

#include "report/finding_lines.h"
#include "report/finding_reason.h"
#include "window/text_compare.h"
#include "window/window_errors.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>
#include <utility>

namespace window {

namespace {

// Characters per block of texts: 1 MB, so that growing never copies what is there.
constexpr qsizetype kBlockChars = qsizetype(1) << 19;
// A length of up to 0x7FFF takes one character, a longer one two.
constexpr char16_t kLongLength = 0x8000;

qsizetype storedSize(const QString &text)
{
    return (text.size() < kLongLength ? 1 : 2) + text.size();
}

char16_t *storeText(char16_t *at, const QString &text)
{
    const qsizetype size = text.size();
    if (size < kLongLength) {
        *at++ = char16_t(size);
    } else {
        *at++ = char16_t(kLongLength | (size >> 15));
        *at++ = char16_t(size & 0x7FFF);
    }
    std::memcpy(at, text.utf16(), std::size_t(size) * sizeof(char16_t));
    return at + size;
}

QString foldedText(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(folded(c.unicode()));
    return out;
}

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

QStringView FindingsModel::piece(const Record &record, int which) const
{
    const char16_t *at = record.texts;
    for (int i = 0;; ++i) {
        qsizetype size = *at++;
        if (size & kLongLength)
            size = ((size & ~qsizetype(kLongLength)) << 15) | *at++;
        if (i == which)
            return QStringView(at, size);
        at += size;
    }
}

QStringView FindingsModel::tableName(int row) const
{
    return tables_[records_[std::size_t(row)].table].name;
}

const check::KeyNames &FindingsModel::keyNames(int row) const
{
    return tables_[records_[std::size_t(row)].table].keyNames;
}

QStringView FindingsModel::keyValue(int row, int key) const
{
    return piece(records_[std::size_t(row)], Key1Piece + key);
}

const QString &FindingsModel::columnName(int row) const
{
    return columns_[records_[std::size_t(row)].column];
}

QStringView FindingsModel::text(int row) const
{
    return piece(records_[std::size_t(row)], TextPiece);
}

check::StoredValue FindingsModel::stored(int row) const
{
    return records_[std::size_t(row)].stored;
}

check::Finding FindingsModel::finding(int row) const
{
    const Record &record = records_[std::size_t(row)];
    const Table &table = tables_[record.table];
    check::Finding finding;
    finding.table = table.name;
    finding.keyNames = table.keyNames;
    for (int i = 0; i < 3; ++i)
        finding.keyValues[std::size_t(i)] = piece(record, Key1Piece + i).toString();
    finding.column = columns_[record.column];
    finding.text = piece(record, TextPiece).toString();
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

char16_t *FindingsModel::reserveChars(qsizetype count)
{
    if (count > blockLeft_) {
        const qsizetype size = std::max(count, kBlockChars);
        blocks_.push_back(std::unique_ptr<char16_t[]>(new char16_t[std::size_t(size)]));
        blockFree_ = blocks_.back().get();
        blockLeft_ = size;
    }
    char16_t *at = blockFree_;
    blockFree_ += count;
    blockLeft_ -= count;
    return at;
}

// The findings of a table come one after another: a table is looked up
// only against the last one.
quint32 FindingsModel::tableFor(const check::Finding &finding)
{
    if (tables_.empty() || tables_.back().name != finding.table || tables_.back().keyNames != finding.keyNames)
        tables_.push_back({finding.table, finding.keyNames});
    return quint32(tables_.size() - 1);
}

quint32 FindingsModel::columnFor(const QString &name)
{
    const auto found = columnIndexes_.constFind(name);
    if (found != columnIndexes_.constEnd())
        return *found;
    columns_.push_back(name);
    const quint32 index = quint32(columns_.size() - 1);
    columnIndexes_.insert(name, index);
    return index;
}

void FindingsModel::appendFindings(const QList<check::Finding> &findings)
{
    // Rows of an item view are counted in int.
    const qsizetype room = std::numeric_limits<int>::max() - qsizetype(records_.size());
    try {
        for (qsizetype i = 0; i < findings.size() && i < room; ++i) {
            const check::Finding &f = findings[i];
            const QString *texts[PieceCount] = {&f.keyValues[0], &f.keyValues[1], &f.keyValues[2], &f.text};
            qsizetype size = 0;
            for (const QString *text : texts)
                size += storedSize(*text);
            char16_t *at = reserveChars(size);
            const Record record{tableFor(f), columnFor(f.column), at, f.stored};
            for (const QString *text : texts)
                at = storeText(at, *text);
            records_.push_back(record);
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
    } catch (const std::bad_alloc &) {
        throw LogFullError();
    }
    if (findings.size() > room)
        throw LogFullError();
}

void FindingsModel::appendLines(const QStringList &lines)
{
    for (const QString &line : lines)
        otherLines_.emplace_back(qsizetype(records_.size()), line);
}

void FindingsModel::flush()
{
    if (!hasPending())
        return;
    beginInsertRows({}, shown_, int(records_.size()) - 1);
    shown_ = int(records_.size());
    endInsertRows();
}

void FindingsModel::clear()
{
    beginResetModel();
    records_.clear();
    records_.shrink_to_fit();
    tables_.clear();
    columns_.clear();
    columnIndexes_.clear();
    blocks_.clear();
    blockFree_ = nullptr;
    blockLeft_ = 0;
    shown_ = 0;
    otherLines_.clear();
    widest_ = {};
    longestValueText_ = 0;
    for (std::vector<quint32> &ranks : ranks_)
        ranks = {};
    endResetModel();
}

void FindingsModel::forEachLogChunk(const std::function<void(const QStringList &)> &take, int chunkLines) const
{
    QStringList chunk;
    chunk.reserve(chunkLines);
    auto add = [&](QString &&line) {
        chunk << std::move(line);
        if (chunk.size() >= chunkLines) {
            take(chunk);
            chunk.clear();
        }
    };
    auto other = otherLines_.cbegin();
    auto othersBefore = [&](qsizetype findings) {
        for (; other != otherLines_.cend() && other->first <= findings; ++other)
            add(QString(other->second));
    };
    report::FindingLines findingLines;
    QStringList made;
    for (int row = 0; row < int(records_.size()); ++row) {
        othersBefore(row);
        findingLines.append(finding(row), made);
        for (QString &line : made)
            add(std::move(line));
        made.clear();
    }
    othersBefore(std::numeric_limits<qsizetype>::max());
    if (!chunk.isEmpty())
        take(chunk);
}

int FindingsModel::compare(int left, int right, int column) const
{
    const Record &a = records_[std::size_t(left)];
    const Record &b = records_[std::size_t(right)];
    switch (column) {
    case TableColumn: return a.table == b.table ? 0 : compareTexts(tables_[a.table].name, tables_[b.table].name);
    case Key1Column:
    case Key2Column:
    case Key3Column:
        return compareTexts(piece(a, Key1Piece + column - Key1Column), piece(b, Key1Piece + column - Key1Column));
    case FindingColumn: {
        const int byColumn = a.column == b.column ? 0 : compareTexts(columns_[a.column], columns_[b.column]);
        return byColumn != 0 ? byColumn : compareText(piece(a, TextPiece), piece(b, TextPiece));
    }
    case ReasonColumn: {
        const qsizetype x = piece(a, TextPiece).size();
        const qsizetype y = piece(b, TextPiece).size();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    default: return 0;
    }
}

void FindingsModel::prepareSort(int column) const
{
    if (column < 0 || column >= ColumnCount)
        return;
    std::vector<quint32> &ranks = ranks_[std::size_t(column)];
    if (ranks.size() == records_.size() || records_.empty())
        return;
    ranks.assign(records_.size(), 0);
    switch (column) {
    case TableColumn: {
        std::vector<QStringView> names;
        names.reserve(tables_.size());
        for (const Table &table : tables_)
            names.push_back(table.name);
        const std::vector<quint32> byName = textRanks(names, NumberOrder::AsNumbers);
        for (std::size_t i = 0; i < records_.size(); ++i)
            ranks[i] = byName[records_[i].table];
        break;
    }
    case ReasonColumn:
        for (std::size_t i = 0; i < records_.size(); ++i)
            ranks[i] = quint32(piece(records_[i], TextPiece).size());
        break;
    case FindingColumn: ranks = findingRanks(); break;
    default: {
        // Keys mostly differ from row to row: sorted as they are.
        std::vector<QStringView> keys(records_.size());
        for (std::size_t i = 0; i < records_.size(); ++i)
            keys[i] = piece(records_[i], Key1Piece + column - Key1Column);
        ranks = textRanks(keys, NumberOrder::AsNumbers);
    }
    }
}

std::vector<quint32> FindingsModel::findingRanks() const
{
    // The same column and text come back many times (a format that makes
    // one date wrong makes it wrong in every row that holds it), so each
    // pair is sorted once, not once per row.
    struct Pair {
        quint32 column;
        QStringView text;
        bool operator==(const Pair &other) const { return column == other.column && text == other.text; }
    };
    struct PairHash {
        std::size_t operator()(const Pair &pair) const { return qHash(pair.text, pair.column); }
    };
    std::unordered_map<Pair, quint32, PairHash> pairIds;
    std::vector<Pair> pairs;
    std::vector<quint32> pairOfRow(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const Pair pair{records_[i].column, piece(records_[i], TextPiece)};
        const auto [at, added] = pairIds.try_emplace(pair, quint32(pairs.size()));
        if (added)
            pairs.push_back(pair);
        pairOfRow[i] = at->second;
    }
    std::vector<QStringView> columnNames(columns_.begin(), columns_.end());
    const std::vector<quint32> columnRanks = textRanks(columnNames, NumberOrder::AsNumbers);
    std::vector<QStringView> texts(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        texts[i] = pairs[i].text;
    const std::vector<quint32> textRank = textRanks(texts, NumberOrder::AsTexts);
    // By the column's name first, then by the text.
    std::vector<quint32> order(pairs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i);
    auto key = [&](quint32 pair) { return std::pair(columnRanks[pairs[pair].column], textRank[pair]); };
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return key(a) < key(b); });
    std::vector<quint32> pairRank(pairs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        pairRank[order[i]] = (i > 0 && key(order[i - 1]) == key(order[i])) ? pairRank[order[i - 1]] : quint32(i);
    std::vector<quint32> ranks(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i)
        ranks[i] = pairRank[pairOfRow[i]];
    return ranks;
}

bool FindingsModel::lessThan(int left, int right, int column) const
{
    if (column < 0 || column >= ColumnCount)
        return false;
    const std::vector<quint32> &known = ranks_[std::size_t(column)];
    if (std::size_t(left) < known.size() && std::size_t(right) < known.size())
        return known[std::size_t(left)] < known[std::size_t(right)];
    return compare(left, right, column) < 0;
}

FindingsModel::Matcher FindingsModel::matcher(const QString &needle) const
{
    Matcher matcher;
    matcher.model_ = this;
    matcher.needle_ = foldedText(needle);
    matcher.tableMatches_.resize(tables_.size());
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        bool match = tables_[i].name.contains(needle, Qt::CaseInsensitive);
        for (const QString &name : tables_[i].keyNames)
            match = match || name.contains(needle, Qt::CaseInsensitive);
        matcher.tableMatches_[i] = match;
    }
    matcher.columnMatches_.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i)
        matcher.columnMatches_[i] = columns_[i].contains(needle, Qt::CaseInsensitive);
    return matcher;
}

bool FindingsModel::Matcher::accepts(int row) const
{
    if (needle_.isEmpty() || model_ == nullptr)
        return true;
    if (std::size_t(row) >= model_->records_.size())
        return false;
    const Record &record = model_->records_[std::size_t(row)];
    if (record.table < tableMatches_.size() && tableMatches_[record.table])
        return true;
    if (record.column < columnMatches_.size() && columnMatches_[record.column])
        return true;
    // Tables and columns that came after the matcher was made.
    if (record.table >= tableMatches_.size() || record.column >= columnMatches_.size()) {
        if (model_->tables_[record.table].name.contains(needle_, Qt::CaseInsensitive) ||
            model_->columns_[record.column].contains(needle_, Qt::CaseInsensitive))
            return true;
        for (const QString &name : model_->tables_[record.table].keyNames)
            if (name.contains(needle_, Qt::CaseInsensitive))
                return true;
    }
    // The pieces in one walk: key values, then the text.
    const char16_t *at = record.texts;
    for (int piece = Key1Piece; piece <= TextPiece; ++piece) {
        qsizetype size = *at++;
        if (size & kLongLength)
            size = ((size & ~qsizetype(kLongLength)) << 15) | *at++;
        if (containsFolded(QStringView(at, size), needle_))
            return true;
        at += size;
    }
    return false;
}

}  // namespace window
