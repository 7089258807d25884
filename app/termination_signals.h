#pragma once

#include <functional>

namespace app {

// Turns SIGTERM and SIGINT into a call of onSignal on the GUI thread, at the
// next turn of the event loop. Install it after the database connection is
// opened: the Firebird client installs handlers of its own for these signals
// when it attaches, after which the process no longer ends on them.
void handleTerminationSignals(std::function<void()> onSignal);

}  // namespace app
