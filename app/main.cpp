#include "app/application.h"
#include "app/termination_signals.h"
#include "platform/application_title.h"
#include "window/main_form.h"

// The main block: the application with its title and default error handler,
// the one window (whose creation reads the settings and connects), the loop.
// The exit status is 0 in every case.
int main(int argc, char *argv[])
{
    app::Application application(argc, argv);
    platform::setApplicationTitle(QStringLiteral("TovekExport Betalningar"));
    window::TForm1 Form1;
    if (Form1.terminateRequested())
        return 0;
    // Asked to end from outside (logout, kill): close like the user does,
    // so the run stops and the connection is closed before the process ends.
    app::handleTerminationSignals([&Form1] { Form1.close(); });
    Form1.show();
    application.exec();
    return 0;
}
