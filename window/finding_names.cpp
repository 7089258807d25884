/*
 * Gives tables and columns numbers that are their positions in the two vectors, valid until
 * clear().
 */
#include "window/finding_names.h"

namespace window {

// Findings from tables A, A, B, A get 0, 0, 1, 2: a table that comes back is numbered anew.
quint32 FindingNames::tableFor(const check::Finding &finding)
{
    if (tables_.empty() || tables_.back().name != finding.table || tables_.back().keyNames != finding.keyNames)
        tables_.push_back({finding.table, finding.keyNames});
    return quint32(tables_.size() - 1);
}

quint32 FindingNames::columnFor(const QString &name)
{
    const auto found = columnNumbers_.constFind(name);
    if (found != columnNumbers_.constEnd())
        return *found;
    columns_.push_back(name);
    const quint32 number = quint32(columns_.size() - 1);
    columnNumbers_.insert(name, number);
    return number;
}

void FindingNames::clear()
{
    tables_.clear();
    columns_.clear();
    columnNumbers_.clear();
}

}  // namespace window
