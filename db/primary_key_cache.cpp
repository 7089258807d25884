#include "db/primary_key_cache.h"

namespace db {

PrimaryKeyCache &PrimaryKeyCache::instance()
{
    static PrimaryKeyCache cache;
    return cache;
}

const QStringList *PrimaryKeyCache::find(const QString &databaseName, const QString &tableName) const
{
    const auto it = columns_.find({databaseName, tableName});
    return it == columns_.end() ? nullptr : &it->second;
}

void PrimaryKeyCache::store(const QString &databaseName, const QString &tableName, const QStringList &columns)
{
    columns_[{databaseName, tableName}] = columns;
}

}  // namespace db
