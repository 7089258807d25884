#pragma once

#include "platform/error.h"

namespace db {

// The one error type of the database layer. For a failed client call the
// message is the client's whole description of the failure, one line per
// entry of the status vector.
class DatabaseError : public platform::Error {
public:
    explicit DatabaseError(QString message, int sqlCode = 0, long engineCode = 0)
        : platform::Error(std::move(message)), sqlCode_(sqlCode), engineCode_(engineCode)
    {
    }

    int sqlCode() const { return sqlCode_; }
    long engineCode() const { return engineCode_; }

    // The attachment itself is gone (server stopped, network cut, attachment
    // shut down), as opposed to an error of one statement.
    bool connectionLost() const;

private:
    int sqlCode_;
    long engineCode_;
};

}  // namespace db
