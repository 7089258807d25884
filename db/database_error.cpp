/*
 * Classifies failed client calls in two ways. connectionLost() looks at the one engine code an
 * error carries, while refusalOf() walks a whole status vector of kind and value entries up to
 * isc_arg_end, collecting flags that are weighed together after the loop.
 */
#include "db/database_error.h"

#include <ibase.h>

namespace db {

bool DatabaseError::connectionLost() const
{
    switch (engineCode_) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
    case isc_shutdown:
    case isc_bad_db_handle: return true;
    default: return false;
    }
}

namespace {

// Windows' codes for a file that another process has open without sharing
// it, or holds a lock on.
constexpr std::intptr_t kSharingViolation = 32;
constexpr std::intptr_t kLockViolation = 33;

}  // namespace

Refusal refusalOf(const std::intptr_t *status)
{
    bool ioError = false;
    bool openFailed = false;
    bool heldElsewhere = false;
    for (const std::intptr_t *at = status; at[0] != isc_arg_end;) {
        const std::intptr_t kind = at[0];
        const std::intptr_t value = at[1];
        if (kind == isc_arg_gds) {
            // The first code says what failed; the later ones say why.
            if (at == status && value == isc_login)
                return Refusal::LoginRefused;
            if (at == status && value == isc_network_error)
                return Refusal::ServerNotReached;
            ioError = ioError || value == isc_io_error;
            openFailed = openFailed || value == isc_io_open_err;
            heldElsewhere = heldElsewhere || value == isc_already_opened;
        } else if (kind == isc_arg_win32) {
            heldElsewhere = heldElsewhere || value == kSharingViolation || value == kLockViolation;
        }
        // A counted string takes three slots (kind, length, pointer), other entries two; a wrong
        // step would read a value as a kind and could miss the end mark.
        at += kind == isc_arg_cstring ? 3 : 2;
    }
    // Tested before openFailed, since both can hold: isc_io_error, isc_io_open_err and Windows
    // code 32 together give FileInUse, without the 32 FileNotOpened.
    if (ioError && heldElsewhere)
        return Refusal::FileInUse;
    if (ioError && openFailed)
        return Refusal::FileNotOpened;
    return Refusal::None;
}

}  // namespace db
