#include "app/command_line.h"
#include "app/window_program.h"
#include "platform/os.h"
#include "platform/termination_signals.h"

#include <cstdio>

// Without arguments the window; with any, the command line, which needs no
// display. The window's exit status is 0 in every case.
int main(int argc, char *argv[])
{
    platform::catchTerminationSignals();
    if (argc > 1) {
        platform::prepareStandardStreams();
        return app::runCommandLine(argc, argv);
    }
    if (!platform::desktopAvailable()) {
        std::fputs("datumkontroll: fönstret behöver ett skrivbord (DISPLAY är inte satt); "
                   "kör datumkontroll --check för att kontrollera utan fönster\n",
                   stderr);
        return 2;
    }
    return app::runWindowProgram(argc, argv);
}
