#pragma once

#include "tests/support/test_database.h"

namespace fbtest {

// Two tables for tests that stop a run in the middle of a fetch: A_SMALL,
// 3000 rows read at once, each a finding at 09:30 where hours have no
// leading zero; and B_SLOW, whose one date-time value is computed from a
// join of A_SMALL with itself three times over: the server works on it for
// hours, so a run that reaches it waits inside a fetch until stopped.
inline void addSlowTable(TestDatabase &database)
{
    database.execute({
        "create table A_SMALL (NR integer not null primary key, D date)",
        "execute block as declare i integer = 0; begin while (i < 3000) do begin "
        "insert into A_SMALL values (:i, '2014-06-05 09:30:00'); i = i + 1; end end",
        "create table B_SLOW (NR integer, "
        "D computed by ((select max(cast('2014-06-05 09:30:00' as date)) from A_SMALL x, A_SMALL y, A_SMALL z)))",
        "insert into B_SLOW (NR) values (1)",
    });
    database.disconnect();
}

}  // namespace fbtest
