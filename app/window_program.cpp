#include "app/window_program.h"

#include "app/application.h"
#include "app/platform_start_guard.h"
#include "app/process_end.h"
#include "app/translations.h"
#include "check/check_runner.h"
#include "platform/application_title.h"
#include "platform/regional_settings.h"
#include "platform/session_end.h"
#include "platform/termination_signals.h"
#include "window/main_window.h"

#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>

namespace app {

namespace {

// The window while it exists, on the application's thread.
QPointer<window::MainWindow> shownWindow;
QtMessageHandler handlerBefore = nullptr;
std::atomic<bool> endingFromAMessage{false};

// Qt's X11 platform plugin ends the process with exit(1) as soon as it finds
// its connection to the display broken (the X server died or was killed),
// right after saying so in a warning; Xlib's I/O error handler, which the
// plugin installs, does the same after a warning that begins alike. A fatal
// message ends the process too: Qt aborts once it has been handled. The
// message is the last moment the program has before exit() runs the C
// library's exit handlers, among them the Firebird client's own end, which
// must meet neither a run in a client call nor an open attachment.
bool endsTheProcess(QtMsgType type, const QString &message)
{
    return type == QtFatalMsg || (type == QtWarningMsg && message.startsWith(u"The X11 connection broke"));
}

// A run is stopped and waited for, its connection closed, and then the
// window's; a run that does not end in time ends the process at once. The
// status stays Qt's 1, also for a fatal message, which would otherwise abort.
void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (handlerBefore)
        handlerBefore(type, context, message);
    if (!endsTheProcess(type, message))
        return;
    if (endingFromAMessage.exchange(true)) {
        if (type == QtFatalMsg)
            platform::endProcessNow(1);
        return;
    }
    if (!check::CheckRunner::endEveryRun(check::CheckRunner::kEndWaitMs))
        endLeavingTheClient(1);
    const QCoreApplication *application = QCoreApplication::instance();
    const bool onTheWindowsThread = application && QThread::currentThread() == application->thread();
    if (!onTheWindowsThread)
        platform::endProcessNow(1);  // the window's connection is not this thread's to close
    if (shownWindow)
        shownWindow->controller().closeConnection();
    if (type == QtFatalMsg)
        platform::endProcessNow(1);
}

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
    // For the rest of the process, the application's destruction included.
    handlerBefore = qInstallMessageHandler(onMessage);
    platform::setApplicationTitle(QStringLiteral("TovekExport Betalningar"));
    installQtTranslations(application, QLocale::system());
    platform::watchRegionalSettings(application);

    // Asked to end from outside (logout, kill): a box of start-up closes, and
    // the window closes as when the user closes it, so a run stops and the
    // connection is closed before the process ends.
    bool terminate = false;
    platform::onTerminationSignal([&](int signal) {
        // Asked again: the program ends without waiting for anything.
        if (terminate)
            platform::endProcessNow(128 + signal);
        terminate = true;
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        if (shownWindow)
            shownWindow->close();
    });

    // The session ends (logoff, shutdown): the system ends the process as
    // soon as this returns, so a run is stopped and waited for and the
    // connection closed here, as when the window system goes.
    platform::onSessionEnd([] {
        check::CheckRunner::endEveryRun(check::CheckRunner::kEndWaitMs);
        if (shownWindow)
            shownWindow->controller().closeConnection();
        return 0;
    });

    window::MainWindow mainWindow;
    shownWindow = &mainWindow;
    if (mainWindow.terminateRequested() || terminate)
        return 0;
    mainWindow.show();
    application.exec();
    return 0;
}

}  // namespace app
