/*
 * Shares row counts between threads through one map behind a mutex; find() copies the count out,
 * so no caller touches the map unlocked.
 */
#include "check/seen_table_sizes.h"

namespace check {

SeenTableSizes &seenTableSizes()
{
    // Never destroyed: a run's thread may still store at exit.
    static SeenTableSizes *const sizes = new SeenTableSizes;
    return *sizes;
}

std::optional<qint64> SeenTableSizes::find(const QString &databaseName, const QString &tableName) const
{
    std::lock_guard lock(mutex_);
    const auto it = rows_.find({databaseName, tableName});
    // No value means never stored; an empty table that was read can be stored as 0.
    if (it == rows_.end())
        return std::nullopt;
    return it->second;
}

void SeenTableSizes::store(const QString &databaseName, const QString &tableName, qint64 rows)
{
    std::lock_guard lock(mutex_);
    rows_[{databaseName, tableName}] = rows;
}

}  // namespace check
