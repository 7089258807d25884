#include "app/application.h"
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
    if (!Form1.terminateRequested()) {
        Form1.show();
        application.exec();
    }
    return 0;
}
