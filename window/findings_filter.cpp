/*
 * Decides row by row whether a finding contains the filter text. The constructor answers once for
 * each table and column known by then, and accepts() looks those answers up by number before it
 * searches the row's own texts. The filter only points to the model, so the model must outlive it.
 */
#include "window/findings_filter.h"

#include "window/findings_model.h"
#include "window/text_compare.h"

namespace window {

namespace {

// Folds each character in its place, once per filter, so that accepts() need not fold the needle
// for each row.
QString foldedText(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(folded(c.unicode()));
    return out;
}

bool tableMatches(const FindingNames::Table &table, const QString &needle)
{
    if (table.name.contains(needle, Qt::CaseInsensitive))
        return true;
    for (const QString &name : table.keyNames)
        if (name.contains(needle, Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace

FindingsFilter::FindingsFilter(const FindingsModel &findings, const QString &needle)
    : findings_(&findings), needle_(foldedText(needle))
{
    const FindingNames &names = findings.names();
    tableMatches_.resize(names.tables().size());
    for (std::size_t i = 0; i < names.tables().size(); ++i)
        tableMatches_[i] = tableMatches(names.tables()[i], needle);
    columnMatches_.resize(names.columns().size());
    for (std::size_t i = 0; i < names.columns().size(); ++i)
        columnMatches_[i] = names.columns()[i].contains(needle, Qt::CaseInsensitive);
}

bool FindingsFilter::accepts(int row) const
{
    if (needle_.isEmpty() || findings_ == nullptr)
        return true;
    // An empty needle has already taken the row above, whatever its number.
    if (row >= findings_->findingCount())
        return false;
    const quint32 table = findings_->tableNumber(row);
    const quint32 column = findings_->columnNumber(row);
    if (table < tableMatches_.size() && tableMatches_[table])
        return true;
    if (column < columnMatches_.size() && columnMatches_[column])
        return true;
    // Tables and columns that came after the filter was made.
    if (table >= tableMatches_.size() || column >= columnMatches_.size()) {
        // With three tables known at the start, table number 3 has no flag and is compared by name
        // here.
        const FindingNames &names = findings_->names();
        if (tableMatches(names.table(table), needle_) || names.column(column).contains(needle_, Qt::CaseInsensitive))
            return true;
    }
    // The texts in one walk: key values, then the text.
    return PackedTexts::anyOf(findings_->texts(row), FindingsModel::PieceCount,
                              [this](QStringView text) { return containsFolded(text, needle_); });
}

}  // namespace window
