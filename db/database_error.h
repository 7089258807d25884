#pragma once

#include "db/refusal.h"
#include "platform/error.h"

#include <cstdint>

namespace db {

// The one error type of the database layer. For a failed client call the
// message is the client's whole description of the failure, one line per
// entry of the status vector.
class DatabaseError : public platform::Error {
public:
    explicit DatabaseError(QString message, int sqlCode = 0, long engineCode = 0, Refusal refusal = Refusal::None)
        : platform::Error(std::move(message)), sqlCode_(sqlCode), engineCode_(engineCode), refusal_(refusal)
    {
    }

    int sqlCode() const { return sqlCode_; }
    long engineCode() const { return engineCode_; }
    // What of the settings the failure points at, as the status vector's
    // codes tell it (refusalOf).
    Refusal refusal() const { return refusal_; }

    // The attachment itself is gone (server stopped, network cut, attachment
    // shut down), as opposed to an error of one statement.
    bool connectionLost() const;

private:
    int sqlCode_;
    long engineCode_;
    Refusal refusal_;
};

// The refusal a client's status vector describes, from its engine codes and
// the operating system's error codes among them (ISC_STATUS is intptr_t).
Refusal refusalOf(const std::intptr_t *statusVector);

}  // namespace db
