#pragma once

#include <functional>

namespace platform {

// SIGTERM and SIGINT from the first moment of the process: the handler only
// notes the signal, and onTerminationSignal's callback gets it on the event
// loop. Call first thing in main().
void catchTerminationSignals();

// The Firebird client puts a handler of its own in place for these signals
// when it attaches. It calls ours too, but it also starts the client's
// shutdown on a thread of its own, which races the program's orderly end
// and crashes in it. This puts ours back alone; call after each attachment.
void reassertTerminationSignals();

// Calls callback(signal) on the thread of the application object, at the
// next turn of its event loop (also of a modal box's), for every signal
// caught, those caught before this call included. Needs the application object.
void onTerminationSignal(std::function<void(int signal)> callback);

}  // namespace platform
