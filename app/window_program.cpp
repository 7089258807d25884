#include "app/window_program.h"

#include "app/application.h"
#include "app/platform_start_guard.h"
#include "app/translations.h"
#include "platform/application_title.h"
#include "platform/regional_settings.h"
#include "platform/termination_signals.h"
#include "window/main_window.h"

#include <QPointer>

#include <memory>

namespace app {

namespace {

// The application object, or the end of the program with one line where no
// window system answers.
std::unique_ptr<Application> makeApplication(int &argc, char **argv)
{
    const PlatformStartGuard guard;
    return std::make_unique<Application>(argc, argv);
}

}  // namespace

int runWindowProgram(int argc, char **argv)
{
    const std::unique_ptr<Application> made = makeApplication(argc, argv);
    Application &application = *made;
    platform::setApplicationTitle(QStringLiteral("TovekExport Betalningar"));
    installQtTranslations(application, QLocale::system());
    platform::watchRegionalSettings(application);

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
