#pragma once

#include "db/client_api.h"

namespace db {

// A status vector for one client call. check() turns a failure into a
// DatabaseError carrying the client's whole text, so every call site is one
// line: `status.check(api.isc_dsql_fetch(status.get(), ...));`.
class Status {
public:
    explicit Status(const ClientApi &api) : api_(api) {}

    ISC_STATUS *get() { return vector_; }
    bool failed() const { return vector_[0] == 1 && vector_[1] != 0; }

    // Returns the call's result when the status shows no error (a fetch's 100
    // at the end of the data is not an error).
    ISC_STATUS check(ISC_STATUS result) const;

    // The client's description of the failure, one line per message.
    QString text() const;

    [[noreturn]] void raise() const;

private:
    const ClientApi &api_;
    ISC_STATUS_ARRAY vector_ = {};
};

}  // namespace db
