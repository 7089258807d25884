#pragma once

#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace check {

// The rows the engine walked for each table a run read to its end, by
// database name and table name, for the life of the process: a later run
// reads a table that proved large alone. Safe from any thread.
class SeenTableSizes {
public:
    std::optional<qint64> find(const QString &databaseName, const QString &tableName) const;
    // The latest count replaces an earlier one.
    void store(const QString &databaseName, const QString &tableName, qint64 rows);

private:
    mutable std::mutex mutex_;
    std::map<std::pair<QString, QString>, qint64> rows_;
};

SeenTableSizes &seenTableSizes();

}  // namespace check
