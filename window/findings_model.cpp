#include "window/findings_model.h"

#include "report/finding_lines.h"
#include "report/finding_reason.h"
#include "window/window_errors.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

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

// A number as a key column writes it: an optional minus, digits, a fraction.
// Parsed here rather than by QString's conversion, which a sort of a
// million keys would wait on.
bool asNumber(QStringView text, double &value)
{
    if (text.isEmpty() || text.size() > 40)
        return false;
    const bool negative = text.front() == u'-';
    qsizetype i = negative ? 1 : 0;
    quint64 whole = 0;
    int wholeDigits = 0;
    double fraction = 0;
    double scale = 1;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digits = true;
            if (point) {
                scale /= 10;
                fraction += (c - u'0') * scale;
            } else {
                whole = whole * 10 + (c - u'0');
                if (whole != 0 && ++wholeDigits > 18)
                    break;
            }
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    if (i < text.size()) {
        // More digits than a whole number holds: the slow way, as rarely as that.
        bool ok = false;
        value = text.toDouble(&ok);
        return ok;
    }
    value = double(whole) + fraction;
    if (negative)
        value = -value;
    return true;
}

char16_t folded(char16_t c)
{
    if (c < 128)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return QChar::toCaseFolded(c);
}

// Texts without regard to case, then with it. The equal start of two texts
// is passed over without folding: a sort compares a million texts that
// mostly differ only after their first few characters.
int compareText(QStringView left, QStringView right)
{
    const qsizetype common = std::min(left.size(), right.size());
    const char16_t *a = left.utf16();
    const char16_t *b = right.utf16();
    // Equal texts, the most common case among values that repeat, at the speed of memcmp.
    if (left.size() == right.size() && (common == 0 || std::memcmp(a, b, std::size_t(common) * sizeof(char16_t)) == 0))
        return 0;
    qsizetype start = 0;
    while (start < common && a[start] == b[start])
        ++start;
    const int bySize = left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
    // Equal as far as the shorter goes: equal folded too.
    if (start == common)
        return bySize;
    for (qsizetype i = start; i < common; ++i) {
        const char16_t x = folded(a[i]);
        const char16_t y = folded(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (bySize != 0)
        return bySize;
    // Equal but for case: the first character that differs decides.
    return a[start] < b[start] ? -1 : 1;
}

int compareTexts(QStringView left, QStringView right)
{
    double a = 0;
    double b = 0;
    const bool leftNumber = asNumber(left, a);
    const bool rightNumber = asNumber(right, b);
    if (leftNumber != rightNumber)
        return leftNumber ? -1 : 1;
    if (leftNumber)
        return a < b ? -1 : (b < a ? 1 : 0);
    return compareText(left, right);
}

// Whether the text holds the needle, case ignored; the needle is folded already.
bool containsFolded(QStringView text, QStringView needle)
{
    const qsizetype last = text.size() - needle.size();
    for (qsizetype at = 0; at <= last; ++at) {
        qsizetype i = 0;
        while (i < needle.size() && folded(text[at + i].unicode()) == needle[i].unicode())
            ++i;
        if (i == needle.size())
            return true;
    }
    return false;
}

QString foldedText(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(folded(c.unicode()));
    return out;
}

const QString kHeaders[FindingsModel::ColumnCount] = {
    QStringLiteral("Tabell"), QStringLiteral("Fält1"),           QStringLiteral("Fält2"),
    QStringLiteral("Fält3"),  QStringLiteral("Fel kolumn/värde"), QStringLiteral("Orsak"),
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

QStringView FindingsModel::stored(int row) const
{
    return piece(records_[std::size_t(row)], StoredPiece);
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
    finding.stored = piece(record, StoredPiece).toString();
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
                   QStringLiteral("\nLagrat värde: ") + stored(row).toString();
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

bool FindingsModel::startsTable(int row) const
{
    return row == 0 || records_[std::size_t(row)].table != records_[std::size_t(row) - 1].table;
}

void FindingsModel::appendFindings(const QList<check::Finding> &findings)
{
    // Rows of an item view are counted in int.
    const qsizetype room = std::numeric_limits<int>::max() - qsizetype(records_.size());
    try {
        for (qsizetype i = 0; i < findings.size() && i < room; ++i) {
            const check::Finding &f = findings[i];
            const QString *texts[PieceCount] = {&f.keyValues[0], &f.keyValues[1], &f.keyValues[2], &f.text, &f.stored};
            qsizetype size = 0;
            for (const QString *text : texts)
                size += storedSize(*text);
            char16_t *at = reserveChars(size);
            const Record record{tableFor(f), columnFor(f.column), at};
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
            findingLines_ += startsTable(int(records_.size()) - 1) ? 2 : 1;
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
        otherLines_.emplace_back(findingLines_, line);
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
    findingLines_ = 0;
    otherLines_.clear();
    widest_ = {};
    longestValueText_ = 0;
    for (std::vector<quint32> &ranks : ranks_)
        ranks = {};
    endResetModel();
}

qsizetype FindingsModel::logLineCount() const
{
    return findingLines_ + qsizetype(otherLines_.size());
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
    qsizetype made = 0;
    auto othersBefore = [&](qsizetype position) {
        for (; other != otherLines_.cend() && other->first <= position; ++other)
            add(QString(other->second));
    };
    for (int row = 0; row < int(records_.size()); ++row) {
        const Record &record = records_[std::size_t(row)];
        const Table &table = tables_[record.table];
        if (startsTable(row)) {
            othersBefore(made);
            add(report::headerLine(table.name, table.keyNames));
            ++made;
        }
        othersBefore(made);
        add(report::findingLine(piece(record, Key1Piece).toString(), piece(record, Key2Piece).toString(),
                                piece(record, Key3Piece).toString(), columns_[record.column],
                                piece(record, TextPiece).toString()));
        ++made;
    }
    othersBefore(std::numeric_limits<qsizetype>::max());
    if (!chunk.isEmpty())
        take(chunk);
}

QStringList FindingsModel::logLines() const
{
    QStringList lines;
    lines.reserve(logLineCount());
    forEachLogChunk([&lines](const QStringList &chunk) { lines += chunk; });
    return lines;
}

int FindingsModel::compare(int left, int right, int column) const
{
    const Record &a = records_[std::size_t(left)];
    const Record &b = records_[std::size_t(right)];
    switch (column) {
    case TableColumn: return a.table == b.table ? 0 : compareTexts(tables_[a.table].name, tables_[b.table].name);
    case Key1Column:
    case Key2Column:
    case Key3Column: return compareTexts(piece(a, Key1Piece + column - Key1Column), piece(b, Key1Piece + column - Key1Column));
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
    // Each row's key taken out once: a group (tables and columns by the
    // order of their names, numbers before texts, a text's length), a
    // number and a text; the row itself breaks ties, which keeps the sort
    // stable.
    struct Key {
        quint32 group;
        double number;
        QStringView text;
        quint32 row;
    };
    auto orderOf = [](const auto &names) {
        std::vector<quint32> order(names.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = quint32(i);
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return compareTexts(names[a], names[b]) < 0; });
        std::vector<quint32> rank(names.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            rank[order[i]] = (i > 0 && compareTexts(names[order[i - 1]], names[order[i]]) == 0) ? rank[order[i - 1]]
                                                                                                  : quint32(i);
        return rank;
    };
    std::vector<quint32> groupOf;
    if (column == TableColumn) {
        std::vector<QString> names;
        for (const Table &table : tables_)
            names.push_back(table.name);
        groupOf = orderOf(names);
    } else if (column == FindingColumn) {
        groupOf = orderOf(columns_);
    }
    std::vector<Key> keys(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const Record &record = records_[i];
        Key &key = keys[i];
        key.row = quint32(i);
        key.number = 0;
        switch (column) {
        case TableColumn: key.group = groupOf[record.table]; break;
        case FindingColumn:
            key.group = groupOf[record.column];
            key.text = piece(record, TextPiece);
            break;
        case ReasonColumn: key.group = quint32(piece(record, TextPiece).size()); break;
        default: {
            const QStringView text = piece(record, Key1Piece + column - Key1Column);
            key.group = asNumber(text, key.number) ? 0 : 1;
            if (key.group == 1)
                key.text = text;
        }
        }
    }
    auto sameKey = [](const Key &a, const Key &b) {
        return a.group == b.group && a.number == b.number && compareText(a.text, b.text) == 0;
    };
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.number != b.number)
            return a.number < b.number;
        const int byText = compareText(a.text, b.text);
        return byText != 0 ? byText < 0 : a.row < b.row;
    });
    ranks.assign(records_.size(), 0);
    quint32 rank = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0 && !sameKey(keys[i - 1], keys[i]))
            rank = quint32(i);
        ranks[keys[i].row] = rank;
    }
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
