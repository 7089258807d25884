/*
 * Turns the values of a column into ranks, numbers in the order of the values, so that a sort
 * compares two numbers instead of two texts. prepare() makes the ranks of one column for the rows
 * present; lessThan() uses them when both rows have one and otherwise falls back on compare(),
 * which reads the model. One sort can mix ranked rows and later ones, so both ways must give the
 * same order. prepare() judges existing ranks by their count alone, so clear() has to be called
 * when the model is emptied.
 */
#include "window/findings_order.h"

#include "window/text_compare.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace window {

int FindingsOrder::compare(int left, int right, int column) const
{
    const FindingsModel &f = findings_;
    switch (column) {
    case FindingsModel::TableColumn:
        // Rows of one table share its number, which settles a tie without reading the name.
        return f.tableNumber(left) == f.tableNumber(right) ? 0 : compareTexts(f.tableName(left), f.tableName(right));
    case FindingsModel::Key1Column:
    case FindingsModel::Key2Column:
    case FindingsModel::Key3Column: {
        const int key = column - FindingsModel::Key1Column;
        return compareTexts(f.keyValue(left, key), f.keyValue(right, key));
    }
    case FindingsModel::FindingColumn: {
        // The column's name decides, and the text only splits ties. The text goes through
        // compareText and the names through compareTexts; findingRanks() makes the same split with
        // AsTexts and AsNumbers.
        const int byColumn =
            f.columnNumber(left) == f.columnNumber(right) ? 0 : compareTexts(f.columnName(left), f.columnName(right));
        return byColumn != 0 ? byColumn : compareText(f.text(left), f.text(right));
    }
    case FindingsModel::ReasonColumn: {
        // This column is ordered by the length of the text, not its letters: 8 characters come
        // before 10.
        const qsizetype x = f.text(left).size();
        const qsizetype y = f.text(right).size();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    default: return 0;
    }
}

void FindingsOrder::prepare(int column)
{
    // A sort by column -1 means unsorted, and the proxy passes that on to here; it must not become
    // an array index.
    if (column < 0 || column >= FindingsModel::ColumnCount)
        return;
    const FindingsModel &f = findings_;
    const std::size_t rows = std::size_t(f.findingCount());
    std::vector<quint32> &ranks = ranks_[std::size_t(column)];
    // Between clears rows are only added, so an equal count means the ranks still hold. With 1000
    // ranks and 1200 rows all are made anew, since a new value can shift the rank of old ones.
    if (ranks.size() == rows || rows == 0)
        return;
    ranks.assign(rows, 0);
    switch (column) {
    case FindingsModel::TableColumn: {
        std::vector<QStringView> names;
        names.reserve(f.names().tables().size());
        for (const FindingNames::Table &table : f.names().tables())
            names.push_back(table.name);
        // Ranked once per table; each row then only looks up its table's rank.
        const std::vector<quint32> byName = textRanks(names, NumberOrder::AsNumbers);
        for (std::size_t i = 0; i < rows; ++i)
            ranks[i] = byName[f.tableNumber(int(i))];
        break;
    }
    case FindingsModel::ReasonColumn:
        for (std::size_t i = 0; i < rows; ++i)
            ranks[i] = quint32(f.text(int(i)).size());
        break;
    case FindingsModel::FindingColumn: ranks = findingRanks(); break;
    default: {
        // Keys mostly differ from row to row: sorted as they are.
        std::vector<QStringView> keys(rows);
        for (std::size_t i = 0; i < rows; ++i)
            keys[i] = f.keyValue(int(i), column - FindingsModel::Key1Column);
        ranks = textRanks(keys, NumberOrder::AsNumbers);
    }
    }
}

// Numbers the distinct pairs of column and text as they first appear, ranks the pairs, and gives
// each row the rank of its pair.
std::vector<quint32> FindingsOrder::findingRanks() const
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
    const FindingsModel &f = findings_;
    const std::size_t rows = std::size_t(f.findingCount());
    std::unordered_map<Pair, quint32, PairHash> pairIds;
    std::vector<Pair> pairs;
    std::vector<quint32> pairOfRow(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        const Pair pair{f.columnNumber(int(i)), f.text(int(i))};
        // An existing pair keeps its number. A new one gets the current size of pairs, which is
        // the index it is then stored at.
        const auto [at, added] = pairIds.try_emplace(pair, quint32(pairs.size()));
        if (added)
            pairs.push_back(pair);
        pairOfRow[i] = at->second;
    }
    const std::vector<QString> &columns = f.names().columns();
    std::vector<QStringView> columnNames(columns.begin(), columns.end());
    const std::vector<quint32> columnRanks = textRanks(columnNames, NumberOrder::AsNumbers);
    std::vector<QStringView> texts(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        texts[i] = pairs[i].text;
    const std::vector<quint32> textRank = textRanks(texts, NumberOrder::AsTexts);
    // By the column's name first, then by the text.
    std::vector<quint32> order(pairs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i);
    // columnRanks goes by column number but textRank by pair number, hence the two ways of
    // indexing.
    auto key = [&](quint32 pair) { return std::pair(columnRanks[pairs[pair].column], textRank[pair]); };
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return key(a) < key(b); });
    std::vector<quint32> pairRank(pairs.size());
    // Pairs with equal keys share a rank, so that neither sorts before the other: keys A, B, B, C
    // get 0, 1, 1, 3. Going upwards, the rank of the pair before is already set.
    for (std::size_t i = 0; i < order.size(); ++i)
        pairRank[order[i]] = (i > 0 && key(order[i - 1]) == key(order[i])) ? pairRank[order[i - 1]] : quint32(i);
    std::vector<quint32> ranks(rows);
    for (std::size_t i = 0; i < rows; ++i)
        ranks[i] = pairRank[pairOfRow[i]];
    return ranks;
}

bool FindingsOrder::lessThan(int left, int right, int column) const
{
    if (column < 0 || column >= FindingsModel::ColumnCount)
        return false;
    const std::vector<quint32> &known = ranks_[std::size_t(column)];
    // With ranks for 1000 rows, rows 5 and 999 are compared by rank, while rows 5 and 1000 go to
    // compare().
    if (std::size_t(left) < known.size() && std::size_t(right) < known.size())
        return known[std::size_t(left)] < known[std::size_t(right)];
    return compare(left, right, column) < 0;
}

void FindingsOrder::clear()
{
    // With no ranks left, lessThan() compares directly until the next prepare().
    for (std::vector<quint32> &ranks : ranks_)
        ranks = {};
}

}  // namespace window
