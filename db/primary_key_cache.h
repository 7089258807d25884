#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <utility>

namespace db {

// Primary-key columns found per database name and table name, kept for the
// life of the process: a key changed while the program runs is not seen.
class PrimaryKeyCache {
public:
    static PrimaryKeyCache &instance();

    const QStringList *find(const QString &databaseName, const QString &tableName) const;
    void store(const QString &databaseName, const QString &tableName, const QStringList &columns);

private:
    std::map<std::pair<QString, QString>, QStringList> columns_;
};

}  // namespace db
