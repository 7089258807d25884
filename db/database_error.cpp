#include "db/database_error.h"

namespace db {

DatabaseError::DatabaseError(QString message, int sqlCode, long engineCode)
    : message_(std::move(message)), sqlCode_(sqlCode), engineCode_(engineCode), utf8_(message_.toUtf8())
{
}

}  // namespace db
