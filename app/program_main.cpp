#include "app/program_main.h"

#include "app/command_line.h"
#include "app/process_end.h"
#include "app/window_program.h"
#include "check/check_runner.h"
#include "platform/os.h"
#include "platform/termination_signals.h"

#include <cstdio>

namespace app {

// The window's exit status is 0, unless a second stop signal ends the
// program at once.
int programMain(int argc, char *argv[])
{
    platform::catchTerminationSignals();
    platform::usePluginsOnlyFromProgram();
    int status = 2;
    if (argc > 1) {
        platform::prepareStandardStreams();
        status = runCommandLine(argc, argv);
    } else if (!platform::desktopAvailable()) {
        std::fputs(
            "datumkontroll: fönstret behöver ett skrivbord (DISPLAY är inte satt); "
            "kör datumkontroll --check för att kontrollera utan fönster\n",
            stderr);
        return 2;
    } else {
        status = runWindowProgram(argc, argv);
    }
    // The process ends in order only with every run's thread joined, none
    // of them in the client. An attach that a stop left to the client would
    // hold the end until the client gives up on it: no wait for that.
    const int waitMs = check::CheckRunner::callsLeftBehind() > 0 ? 0 : check::CheckRunner::kEndWaitMs;
    if (!check::CheckRunner::waitForEveryRun(waitMs))
        endLeavingTheClient(status);
    return status;
}

}  // namespace app
