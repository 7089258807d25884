#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace db {

// Primary-key columns found per database name and table name, kept for the
// life of the process: a key changed while the program runs is not seen.
// Safe from any thread.
class PrimaryKeyCache {
public:
    static PrimaryKeyCache &instance();

    std::optional<QStringList> find(const QString &databaseName, const QString &tableName) const;
    // The first columns stored for a table stay; a later store of the same
    // table changes nothing.
    void store(const QString &databaseName, const QString &tableName, const QStringList &columns);

private:
    mutable std::mutex mutex_;
    std::map<std::pair<QString, QString>, QStringList> columns_;
};

}  // namespace db
