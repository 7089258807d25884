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

}  // namespace db
