// The window program as a person runs it, with a hand on the window: once
// the window shows and its attach at start has ended, "Kör" is clicked when
// DK_DRIVER_RUN is set. What a test waits for is told on standard output,
// one word a line: "shown", "reading" (a run goes on and has shown its
// first findings) and "ended" (a run has ended and the window shows how).

#include "app/program_main.h"
#include "window/findings_model.h"
#include "window/main_window.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

void say(const char *word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
}

window::MainWindow *shownWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<window::MainWindow *>(widget); found && found->isVisible())
            return found;
    return nullptr;
}

void watchTheWindow()
{
    enum class Phase { WaitingForTheWindow, WaitingForFindings, Watching };
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, phase = Phase::WaitingForTheWindow]() mutable {
        window::MainWindow *shown = shownWindow();
        if (!shown)
            return;
        switch (phase) {
        case Phase::WaitingForTheWindow:
            if (shown->runInProgress())
                return;  // the attach at start
            QObject::connect(shown, &window::MainWindow::runFinished, [] { say("ended"); });
            say("shown");
            phase = Phase::Watching;
            if (qEnvironmentVariableIsSet("DK_DRIVER_RUN")) {
                shown->runButton->click();
                phase = Phase::WaitingForFindings;
            }
            break;
        case Phase::WaitingForFindings:
            if (shown->runInProgress() && shown->findingsView->findings()->findingCount() > 0) {
                say("reading");
                phase = Phase::Watching;
            }
            break;
        case Phase::Watching: timer->stop(); break;
        }
    });
    // Started from the event loop: the application is not whole yet when this is called.
    QTimer::singleShot(0, timer, [timer] { timer->start(10); });
}

}  // namespace

int main(int argc, char *argv[])
{
    qAddPreRoutine(watchTheWindow);
    return app::programMain(argc, argv);
}
