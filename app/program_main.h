#pragma once

namespace app {

// The whole program: without arguments the window, with any the command
// line. Returns the exit status. The executable's main() calls it; on
// Windows the program's library exports it to the two small executables in
// the suite's folder.
int programMain(int argc, char *argv[]);

}  // namespace app
