#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace db {

class Connection;
class DbTransaction;

// What the system tables say of every table and view, read in one statement
// for a whole run: their columns, enough to write the statement that reads a
// table without preparing "select *" first; the primary keys; which tables
// are large; the boolean domains and the tables by id. A table's statement
// is still prepared, and the server's description of it is what counts: the
// catalog only says what to ask for.
class TableCatalog {
public:
    struct Column {
        QString name;
        // RDB$FIELD_TYPE (35 a timestamp, 37 a VARCHAR, ...); -1 when unknown.
        int type = -1;
        bool array = false;
    };
    struct Table {
        int id = -1;
        // In the order "select *" gives them (their positions).
        std::vector<Column> columns;
        // Every column has a position of its own, so the order is the table's.
        bool ordered = true;
        // A column is computed: reading it may read other tables.
        bool computed = false;
        // The primary key's columns in key order; empty without one.
        QStringList keyColumns;
        // More than one pointer page of data (a pointer page holds the
        // numbers of about 1,600 data pages of 8 kB: a second one means more
        // than 13 MB of rows), or a unique index whose statistics count more
        // than kLargeTableRows keys.
        bool large = false;
    };

    // Reads the catalog; in `within` when that is active (Connection::readMetadata).
    static TableCatalog read(Connection &connection, DbTransaction *within = nullptr);

    // Null when the catalog holds no such table or view.
    const Table *find(const QString &relationName) const;
    // The columns whose domain name holds BOOLEAN, as (relation, column).
    const std::set<std::pair<QString, QString>> &booleanColumns() const { return booleanColumns_; }
    // Every relation's name by its id.
    const std::map<int, QString> &relationsById() const { return relationsById_; }

    // Whether a column of this type reads in dialect 1 as the system tables
    // say, so that only type 35 gives a date-time field. The types that came
    // later (with time zone, DECFLOAT, INT128) may be read as others by the
    // server's settings.
    static bool knownType(int type);
    static constexpr int kTimestampType = 35;
    static constexpr int kLargeTableRows = 10000;

private:
    std::map<QString, Table> tables_;
    std::set<std::pair<QString, QString>> booleanColumns_;
    std::map<int, QString> relationsById_;
};

}  // namespace db
