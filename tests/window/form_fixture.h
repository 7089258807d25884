#pragma once

#include "platform/os.h"
#include "tests/window/gui_support.h"
#include "window/main_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <memory>

namespace guitest {

// A window made with start-up options pointing at a scratch folder, with
// whatever message or error boxes its start-up shows recorded and closed.
struct FormFixture {
    ScratchFolder folder;
    session::SessionOptions options;
    std::unique_ptr<window::MainWindow> form;
    std::vector<SeenBox> startupBoxes;

    FormFixture()
    {
        ensureApplication();
        options.settingsFile = folder.file(QStringLiteral("tovek.ini"));
        // Loading it would fail loudly, so a test sees any attempt.
        options.clientLibraryName = QStringLiteral("libnot-a-client-library.so");
    }

    void writeSettings(const QByteArray &ini) { writeFile(options.settingsFile, ini); }

    // A window started on the named database with the real client library;
    // more holds further lines of the settings file.
    window::MainWindow &createOn(const QString &databaseName, const QByteArray &more = {})
    {
        options.clientLibraryName = platform::defaultClientLibraryName();
        writeSettings("[COMMON]\r\nDatabaseName=" + databaseName.toUtf8() + "\r\n" + more);
        return create();
    }

    // The window once its attach at start has ended, as the user finds it
    // when the band no longer says that it connects.
    window::MainWindow &create()
    {
        startupBoxes = closingBoxes([&] {
            form = std::make_unique<window::MainWindow>(options);
            waitForStartUp(*form);
        });
        return *form;
    }

    static bool waitForStartUp(window::MainWindow &form, int ms = 60000)
    {
        return QTest::qWaitFor([&form] { return !form.runInProgress(); }, ms);
    }
};

// Clicks "Kör" and lets the event loop turn until the window has shown how
// the run ended (its error box included); false when that took over a minute.
// press, when given, starts the run in its own way (a key, a timer).
inline bool runToEnd(window::MainWindow &form, const std::function<void()> &press = {}, int ms = 60000)
{
    bool finished = false;
    const QMetaObject::Connection connection =
        QObject::connect(&form, &window::MainWindow::runFinished, [&finished] { finished = true; });
    if (press)
        press();
    else
        form.runButton->click();
    const bool inTime = QTest::qWaitFor([&] { return finished; }, ms);
    QObject::disconnect(connection);
    return inTime;
}

}  // namespace guitest
