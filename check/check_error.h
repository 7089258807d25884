#pragma once

#include "platform/error.h"

namespace check {

// An error of the check's own, not of the database.
class CheckError : public platform::Error {
public:
    using platform::Error::Error;
};

// The table's name cannot be written without quotes, which statements in
// SQL dialect 1 cannot have: a statement by that name would read another
// table. The run fails with it, and the outcome tells which table (see
// RunOutcome::tableNameNotPlain); the text for people is report's.
class TableNameNotPlainError : public CheckError {
public:
    explicit TableNameNotPlainError(const QString &tableName)
        : CheckError(QStringLiteral("table name not readable unquoted: ") + tableName)
    {
    }
};

}  // namespace check
