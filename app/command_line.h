#pragma once

namespace app {

// The check without a window: options parsed, the settings file read, the
// database attached, the check run and its log written to standard output
// or a file. No GUI application object is made, so no display is needed.
// Returns the exit status: 0 nothing found, 1 findings, 2 could not run or
// ended with an error, 128 + the signal's number after SIGINT or SIGTERM.
int runCommandLine(int argc, char **argv);

}  // namespace app
