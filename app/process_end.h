#pragma once

#include "app/standard_streams.h"
#include "platform/termination_signals.h"

#include <QString>

namespace app {

// The C library's exit handlers shut the Firebird client down, and that must
// not meet a run still in a client call: it crashes under the call or waits
// on it for good. A process that still has such a run once it has waited for
// it ends without those handlers, and says so.
[[noreturn]] inline void endLeavingTheClient(int status)
{
    printTo(stderr, QStringLiteral("datumkontroll: ett anrop till databasen blev inte klart i tid; "
                                   "programmet avslutas utan att vänta på det\n"));
    platform::endProcessNow(status);
}

}  // namespace app
