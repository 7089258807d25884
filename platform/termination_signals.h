#pragma once

#include <functional>

namespace platform {

// SIGTERM and SIGINT from the first moment of the process: the handler only
// notes the signal, and onTerminationSignal's callback gets it on the event
// loop. A second signal while the first still waits for the loop ends the
// process at once with 128 + its number. Call first thing in main().
void catchTerminationSignals();

// The Firebird client puts a handler of its own in place for these signals
// when it attaches. It calls ours too, but it also starts the client's
// shutdown on a thread of its own, which races the program's orderly end
// and crashes in it. This puts ours back alone; call after each attachment,
// and on Windows after attaching to a console, which empties the list of
// console handlers.
void reassertTerminationSignals();

// Calls callback(signal) on the thread of the application object, at the
// next turn of its event loop (also of a modal box's), for every signal
// caught, those caught before this call included. Needs the application object.
void onTerminationSignal(std::function<void(int signal)> callback);

// Ends the process at once with status, without the orderly end: for a
// second stop signal, and for a process whose client library still waits
// on an attach that nothing can cancel (it would wait for that at exit).
[[noreturn]] void endProcessNow(int status);

}  // namespace platform
