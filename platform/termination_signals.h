#pragma once

#include <functional>

namespace platform {

// SIGTERM and SIGINT from the first moment of the process: the handler only
// notes the signal, and onTerminationSignal's callback gets it on the event
// loop. Call first thing in main(): the Firebird client, which sets handlers
// of its own when it attaches, then calls ours from them.
void catchTerminationSignals();

// Calls callback(signal) on the thread of the application object, at the
// next turn of its event loop (also of a modal box's), for every signal
// caught, those caught before this call included. Needs the application object.
void onTerminationSignal(std::function<void(int signal)> callback);

}  // namespace platform
