#pragma once

#include "tests/window/gui_support.h"
#include "window/main_form.h"

#include <QDir>

#include <memory>

namespace guitest {

// A window made with start-up options pointing at a scratch folder, with
// whatever message or error boxes its start-up shows recorded and closed.
struct FormFixture {
    ScratchFolder folder;
    window::StartupOptions options;
    std::unique_ptr<window::TForm1> form;
    std::vector<SeenBox> startupBoxes;

    FormFixture()
    {
        ensureApplication();
        options.settingsFolder = folder.path() + u'/';
        // Loading it would fail loudly, so a test sees any attempt.
        options.clientLibraryName = QStringLiteral("libnot-a-client-library.so");
    }

    void writeSettings(const QByteArray &ini) { writeFile(folder.file(QStringLiteral("tovek.ini")), ini); }

    // A window started on the named database with the real client library;
    // more holds further lines of the settings file.
    window::TForm1 &createOn(const QString &databaseName, const QByteArray &more = {})
    {
        options.clientLibraryName = platform::defaultClientLibraryName();
        writeSettings("[COMMON]\r\nDatabaseName=" + databaseName.toUtf8() + "\r\n" + more);
        return create();
    }

    window::TForm1 &create()
    {
        startupBoxes = closingBoxes([&] { form = std::make_unique<window::TForm1>(options); });
        return *form;
    }
};

}  // namespace guitest
