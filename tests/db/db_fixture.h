#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "db/transaction.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_database.h"

#include <memory>

namespace dbtest {

// A connection set wired like the program's: connection, transaction and one dataset.
struct ConnectionSet {
    db::Connection Database{QStringLiteral("Form1.Database")};
    db::DbTransaction Transaction{QStringLiteral("Form1.Transaction")};
    db::Dataset qryKoll{QStringLiteral("Form1.qryKoll")};

    explicit ConnectionSet(const QString &databaseName)
    {
        Database.databaseName = databaseName;
        Database.defaultTransaction = &Transaction;
        Transaction.setDefaultDatabase(&Database);
        qryKoll.setDatabase(&Database);
        qryKoll.setTransaction(&Transaction);
    }

    // Attached to the test's database as its own statements are: directly
    // or through the test server, with the password that takes.
    explicit ConnectionSet(const fbtest::TestDatabase &database) : ConnectionSet(database.connectionName())
    {
        if (!database.password().isEmpty())
            Database.connectParams.setPassword(database.password());
    }

    void connect() { Database.setConnected(true); }

    void open(const QString &sql)
    {
        qryKoll.close();
        qryKoll.selectSql = QStringList{sql};
        qryKoll.open();
    }
};

}  // namespace dbtest
