#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "db/transaction.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_database.h"

#include <memory>

namespace dbtest {

// A connection set wired like the program's: connection, a read-only
// transaction and one dataset.
struct ConnectionSet {
    db::Connection connection{QStringLiteral("Form1.Database")};
    db::DbTransaction transaction{connection, db::readOnlyParameters()};
    db::Dataset query{QStringLiteral("Form1.qryKoll")};

    explicit ConnectionSet(const QString &databaseName)
    {
        connection.databaseName = databaseName;
        query.setDatabase(&connection);
        query.setTransaction(&transaction);
    }

    // Attached to the test's database as its own statements are: directly
    // or through the test server, with the password that takes.
    explicit ConnectionSet(const fbtest::TestDatabase &database) : ConnectionSet(database.connectionName())
    {
        if (!database.password().isEmpty())
            connection.connectParams.setPassword(database.password());
    }

    void connect() { connection.setConnected(true); }

    void open(const QString &sql)
    {
        query.close();
        query.selectSql = QStringList{sql};
        query.open();
    }
};

}  // namespace dbtest
