#pragma once

#include "db/client_api.h"

#include <utility>

namespace db {

// One owner per client handle: the destructor gives the handle back to the
// client (detach, roll back, drop) with a status vector of its own and never
// throws, so an error on the way out cannot hide the error that caused it.
template <typename Traits>
class ClientHandle {
public:
    using Raw = typename Traits::Raw;

    ClientHandle() = default;
    explicit ClientHandle(const ClientApi &api) : api_(&api) {}
    ClientHandle(ClientHandle &&other) noexcept : api_(other.api_), raw_(std::exchange(other.raw_, Raw{})) {}
    ClientHandle &operator=(ClientHandle &&other) noexcept
    {
        if (this != &other) {
            reset();
            api_ = other.api_;
            raw_ = std::exchange(other.raw_, Raw{});
        }
        return *this;
    }
    ClientHandle(const ClientHandle &) = delete;
    ClientHandle &operator=(const ClientHandle &) = delete;
    ~ClientHandle() { reset(); }

    // For the client calls that fill in or use the handle.
    Raw *ptr() { return &raw_; }
    explicit operator bool() const { return raw_ != Raw{}; }
    const ClientApi &api() const { return *api_; }

    // Gives the handle back, ignoring errors; used on the way out.
    void reset() noexcept
    {
        if (raw_ != Raw{} && api_) {
            ISC_STATUS_ARRAY status = {};
            Traits::release(*api_, status, &raw_);
        }
        raw_ = Raw{};
    }
    // The client has released the handle itself (commit, detach succeeded).
    void forget() { raw_ = Raw{}; }

private:
    const ClientApi *api_ = nullptr;
    Raw raw_{};
};

struct AttachmentTraits {
    using Raw = isc_db_handle;
    static void release(const ClientApi &api, ISC_STATUS *status, Raw *raw) { api.isc_detach_database(status, raw); }
};
struct TransactionTraits {
    using Raw = isc_tr_handle;
    static void release(const ClientApi &api, ISC_STATUS *status, Raw *raw)
    {
        api.isc_rollback_transaction(status, raw);
    }
};
struct StatementTraits {
    using Raw = isc_stmt_handle;
    static void release(const ClientApi &api, ISC_STATUS *status, Raw *raw)
    {
        api.isc_dsql_free_statement(status, raw, DSQL_drop);
    }
};

using AttachmentHandle = ClientHandle<AttachmentTraits>;
using TransactionHandle = ClientHandle<TransactionTraits>;
using StatementHandle = ClientHandle<StatementTraits>;

}  // namespace db
