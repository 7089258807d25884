#pragma once

#include <QtGlobal>

#include <QList>
#include <QMessageLogContext>
#include <QString>

namespace app {

// Qt ends the process with a fatal error, which dumps core, when its window
// system cannot start: DISPLAY names a display nobody answers on, as in an
// ssh session without X forwarding. For the life of this object (around the
// making of the application object) such an error becomes one line on
// standard error and exit status 2, as when no display is set at all. The
// messages Qt gives meanwhile are held back, since on failure they would
// only repeat the line, and passed on when the object goes.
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
