/*
 * Catches Qt's messages while the application object is made: a fatal one ends the process, others
 * wait in held_ for the destructor.
 */
#include "app/platform_start_guard.h"

#include "platform/os.h"

#include <QByteArray>

#include <cstdlib>

namespace app {

namespace {

// The handler is a plain function without an object, so it finds the guard here; one guard at a
// time.
PlatformStartGuard *active = nullptr;

}  // namespace

PlatformStartGuard::PlatformStartGuard() : previous_(qInstallMessageHandler(&PlatformStartGuard::handle))
{
    active = this;
}

PlatformStartGuard::~PlatformStartGuard()
{
    // Restored first, so that nothing new is held during the replay.
    qInstallMessageHandler(previous_);
    active = nullptr;
    for (const Held &held : std::as_const(held_)) {
        // The context keeps only a pointer, so these bytes must outlive it.
        const QByteArray category = held.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        if (previous_)
            previous_(held.type, context, held.message);
        else
            qt_message_output(held.type, context, held.message);
    }
}

void PlatformStartGuard::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // Qt would abort on return: the window cannot be shown, and that is all there is to say.
        platform::reportStartFailure(message);
        std::_Exit(2);
    }
    if (active)
        active->held_.append({type, QString::fromUtf8(context.category), message});
}

}  // namespace app
