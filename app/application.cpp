/*
 * Wraps event delivery in a catch-all, since an exception must not unwind through Qt's event loop.
 */
#include "app/application.h"

#include "platform/format_settings.h"
#include "window/error_report.h"

#include <QEvent>

namespace app {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        window::showCurrentException(activeWindow());
        // False tells the sender that the event was not handled.
        return false;
    }
}

bool Application::event(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        platform::reloadFormatSettings();
    // The base class still gets the locale change.
    return QApplication::event(event);
}

}  // namespace app
