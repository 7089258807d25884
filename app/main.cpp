#include "app/command_line.h"
#include "app/window_program.h"
#include "check/check_runner.h"
#include "platform/os.h"
#include "platform/termination_signals.h"

#include <cstdio>

// Without arguments the window; with any, the command line, which needs no
// display. The window's exit status is 0, unless a second stop signal ends
// the program at once.
int main(int argc, char *argv[])
{
    platform::catchTerminationSignals();
    int status = 2;
    if (argc > 1) {
        platform::prepareStandardStreams();
        status = app::runCommandLine(argc, argv);
    } else if (!platform::desktopAvailable()) {
        std::fputs("datumkontroll: fönstret behöver ett skrivbord (DISPLAY är inte satt); "
                   "kör datumkontroll --check för att kontrollera utan fönster\n",
                   stderr);
        return 2;
    } else {
        status = app::runWindowProgram(argc, argv);
    }
    // An attach that a stop left to the client would hold the process's
    // end until the client gives up on it.
    if (check::CheckRunner::attachesLeftBehind() > 0)
        platform::endProcessNow(status);
    return status;
}
