#include "app/window_program.h"

#include "app/application.h"
#include "app/translations.h"
#include "platform/application_title.h"
#include "platform/termination_signals.h"
#include "window/main_window.h"

#include <QPointer>

namespace app {

int runWindowProgram(int argc, char **argv)
{
    Application application(argc, argv);
    platform::setApplicationTitle(QStringLiteral("TovekExport Betalningar"));
    installQtTranslations(application, QLocale::system());

    // Asked to end from outside (logout, kill): a box of start-up closes, and
    // the window closes as when the user closes it, so a run stops and the
    // connection is closed before the process ends.
    bool terminate = false;
    QPointer<window::MainWindow> shown;
    platform::onTerminationSignal([&](int signal) {
        // Asked again: the program ends without waiting for anything.
        if (terminate)
            platform::endProcessNow(128 + signal);
        terminate = true;
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        if (shown)
            shown->close();
    });

    window::MainWindow mainWindow;
    if (mainWindow.terminateRequested() || terminate)
        return 0;
    shown = &mainWindow;
    mainWindow.show();
    application.exec();
    return 0;
}

}  // namespace app
