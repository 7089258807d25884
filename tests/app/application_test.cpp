/*
 * Tests the application object through Qt's event delivery: an exception leaving an event handler
 * must end up in an error box, and a locale change must reload the regional formats. Both tests
 * first make sure that the application object exists. The first posts events to an object that
 * throws and compares the boxes collected meanwhile; the second sends its event straight to the
 * application and reads the current format settings before and after.
 */
#include "app/application.h"
#include "check/check_error.h"
#include "db/database_error.h"
#include "platform/format_settings.h"
#include "tests/app/app_test_support.h"
#include "tests/support/qt_printers.h"
#include "report/file_errors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An object whose event handler throws what it is told to.
class Thrower : public QObject {
public:
    // May be empty; the event is then only counted.
    std::function<void()> raise;
    int handled = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // Counted before the throw, which skips the rest of the function, so events that fail are
        // included.
        ++handled;
        if (raise)
            raise();
        return true;
    }
};

TEST(Application, ErrorsLeavingAnEventHandlerAreShownAndTheLoopGoesOn)
{
    apptest::ensureProgramApplication();
    // The cast gives null if the process already runs another kind of application object, and the
    // rows below would then prove nothing.
    ASSERT_NE(qobject_cast<app::Application *>(QCoreApplication::instance()), nullptr);

    const struct {
        const char *name;
        std::function<void()> raise;
        // The whole expected text: "bad thing" is shown as "bad thing.", while a message already
        // ending in a period or a blank keeps its ending.
        QString shown;
    } rows[] = {
        {"database error, period added", [] { throw db::DatabaseError(QStringLiteral("I/O error during \"open\"")); },
         "I/O error during \"open\""},
        {"ends in a period already", [] { throw db::DatabaseError(QStringLiteral("DB is not open.")); },
         "DB is not open."},
        {"ends in a blank", [] { throw db::DatabaseError(QStringLiteral("Can't load library gds32.dll ")); },
         "Can't load library gds32.dll "},
        {"a file's error", [] { throw report::StreamWriteError("/x/logg.txt", "No space left on device"); },
         "Stream write error \"/x/logg.txt\". No space left on device."},
        {"the check's error, Swedish letters",
         [] { throw check::CheckError(QStringLiteral("Tabellen \"å\" läses inte")); }, "Tabellen \"å\" läses inte."},
        {"any standard exception", [] { throw std::runtime_error("bad thing"); }, "bad thing."},
    };
    for (const auto &row : rows) {
        // A new object for each row, so that its count starts at 0.
        Thrower thrower;
        thrower.raise = row.raise;
        const auto boxes = guitest::closingBoxes([&] {
            // The queue takes ownership of posted events, hence new; both are waiting before
            // processEvents delivers the first.
            QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
            QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
            QCoreApplication::processEvents();
        });
        ASSERT_EQ(boxes.size(), 2u) << row.name;
        for (const auto &box : boxes) {
            EXPECT_EQ(box.title, "TovekExport Betalningar") << row.name;
            EXPECT_EQ(box.text, row.shown) << row.name;
            EXPECT_EQ(box.objectName, "platformErrorBox") << row.name;
        }
        // The second event was handled after the first one's error: the loop went on.
        EXPECT_EQ(thrower.handled, 2) << row.name;
    }
}

TEST(Application, RegionalSettingsAreReloadedWhenTheSystemAnnouncesAChange)
{
    apptest::ensureProgramApplication();
    const platform::FormatSettings before = platform::currentFormatSettings();
    platform::FormatSettings changed = before;
    // A pattern with "#" stands out from ordinary locale formats: if the event reloaded nothing,
    // it would still be there and fail the comparison below.
    changed.shortDateFormat = QStringLiteral("d#M#yyyy");
    platform::setCurrentFormatSettings(changed);

    QEvent localeChange(QEvent::LocaleChange);
    // sendEvent delivers synchronously and takes no ownership, so the event can live on the stack
    // and its handling is over on return.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &localeChange);

    const platform::FormatSettings after = platform::currentFormatSettings();
    // Computed from the system locale rather than taken from the settings saved above, so the test
    // does not depend on what those held.
    EXPECT_EQ(after.shortDateFormat,
              platform::formatSettingsFromPatterns(platform::localePatterns(QLocale::system())).shortDateFormat);
    // Puts back the settings that later tests in this process would otherwise find changed; the
    // EXPECT above lets a failure still get here.
    platform::setCurrentFormatSettings(before);
}

}  // namespace
