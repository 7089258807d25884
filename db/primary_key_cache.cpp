#include "db/primary_key_cache.h"

namespace db {

PrimaryKeyCache &PrimaryKeyCache::instance()
{
    // Never destroyed: a worker thread may still look up keys at exit.
    static PrimaryKeyCache *const cache = new PrimaryKeyCache;
    return *cache;
}

std::optional<QStringList> PrimaryKeyCache::find(const QString &databaseName, const QString &tableName) const
{
    std::lock_guard lock(mutex_);
    const auto it = columns_.find({databaseName, tableName});
    if (it == columns_.end())
        return std::nullopt;
    return it->second;
}

void PrimaryKeyCache::store(const QString &databaseName, const QString &tableName, const QStringList &columns)
{
    std::lock_guard lock(mutex_);
    columns_.try_emplace({databaseName, tableName}, columns);
}

}  // namespace db
