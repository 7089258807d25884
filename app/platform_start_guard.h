#pragma once

#include <QtGlobal>

#include <QList>
#include <QMessageLogContext>
#include <QString>

namespace app {

// Qt ends the process with a fatal error, which dumps core, when its window
// system cannot start: DISPLAY names a display nobody answers on, as in an
// ssh session without X forwarding, or the platform plugin cannot be found or
// loaded. For the life of this object (around the making of the application
// object) such an error is told as the system tells it
// (platform::reportStartFailure: one line on standard error on Linux, as when
// no display is set at all; a message box on Windows, where a program
// started from Explorer has no standard error) and ends the program with
// exit status 2. The messages Qt gives meanwhile are held back, since on
// failure they would only repeat what is told, and passed on when the object
// goes.
class PlatformStartGuard {
public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard &) = delete;
    PlatformStartGuard &operator=(const PlatformStartGuard &) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    struct Held {
        QtMsgType type;
        QString category;
        QString message;
    };
    QtMessageHandler previous_;
    QList<Held> held_;
};

}  // namespace app
