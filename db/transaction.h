#pragma once

#include "db/handles.h"

#include <QString>
#include <QStringList>

namespace db {

class Connection;

// The parameters of a transaction that only reads, sees each statement's
// data as committed when it starts, and never waits on a lock: it holds
// back no garbage collection for the other users of the database longer
// than it runs.
QStringList readOnlyParameters();

// A transaction on one connection, started with the parameters it was made
// with (see parameter_blocks.h for the words). Whenever the component itself
// has to end an open transaction (the connection closes, the component is
// destroyed) it rolls it back.
class DbTransaction {
public:
    DbTransaction(Connection &connection, QStringList parameters);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    bool isActive() const { return static_cast<bool>(handle_); }
    void start();
    void commit();
    void rollbackQuietly() noexcept { handle_.reset(); }

    isc_tr_handle *handle() { return handle_.ptr(); }
    // Called by a connection that goes away first (see Dataset).
    void connectionDestroyed() noexcept
    {
        handle_.reset();
        connection_ = nullptr;
    }

private:
    QStringList parameters_;
    QString componentPath_;
    Connection *connection_ = nullptr;
    TransactionHandle handle_;
};

}  // namespace db
