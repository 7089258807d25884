#pragma once

namespace app {

// The program with its window: the application object, start-up (settings
// file and connection), the window and its event loop. Returns the exit status.
int runWindowProgram(int argc, char **argv);

}  // namespace app
