/*
 * Runs a transaction's life against the client library: construction registers it with its
 * connection, start() fills handle_, and commit() empties it again. Whether handle_ is set is the
 * only record of being active, so start() refuses a set one and commit() does nothing on an empty
 * one.
 */
#include "db/transaction.h"

#include "db/connection.h"
#include "db/database_error.h"
#include "db/parameter_blocks.h"
#include "db/status.h"

namespace db {

namespace {
// The block isc_start_multiple takes for each database of a transaction; the
// client library's own layout, which its header does not declare.
struct TransactionDatabase {
    isc_db_handle *database;
    int parameterLength;
    const char *parameters;
};
}  // namespace

QStringList readOnlyParameters()
{
    return {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
            QStringLiteral("nowait")};
}

DbTransaction::DbTransaction(Connection &connection, QStringList parameters)
    : parameters_(std::move(parameters)), componentPath_(connection.componentPath()), connection_(&connection)
{
    connection_->registerTransaction(this);
}

DbTransaction::~DbTransaction()
{
    // Done in the body because members are destroyed after it: an open transaction ends before the
    // connection drops this object from its register.
    handle_.reset();
    if (connection_)
        connection_->unregisterTransaction(this);
}

void DbTransaction::start()
{
    // Null once connectionDestroyed() has run; the message can still name the component because
    // the constructor stored its path.
    if (!connection_)
        throw DatabaseError(QStringLiteral("%1: no database is set").arg(componentPath_));
    connection_->requireConnected(componentPath_);
    if (isActive())
        throw DatabaseError(QStringLiteral("%1: the transaction is already active").arg(componentPath_));
    const QByteArray parameters = buildTransactionParameters(parameters_);
    const ClientApi &api = connection_->api();
    TransactionHandle handle(api);
    // Points into parameters' bytes, so that array must outlive the start call.
    TransactionDatabase block{connection_->attachment(), int(parameters.size()), parameters.constData()};
    Status status(api);
    connection_->noticingLoss([&] { status.check(api.isc_start_multiple(status.get(), handle.ptr(), 1, &block)); });
    // Reached only when the check passes; after a throw handle_ is still empty and start() may be
    // called again.
    handle_ = std::move(handle);
}

void DbTransaction::commit()
{
    if (!isActive())
        return;
    Status status(handle_.api());
    status.check(handle_.api().isc_commit_transaction(status.get(), handle_.ptr()));
    // Skipped when the commit fails, so the transaction stays active and can still be rolled back.
    handle_.forget();
}

}  // namespace db
