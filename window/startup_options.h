#pragma once

#include "platform/os.h"

#include <QString>

namespace window {

// Where start-up looks for things. The program uses the defaults; tests
// point them elsewhere.
struct StartupOptions {
    // Folder of tovek.ini, with its trailing separator: the executable's.
    QString settingsFolder = platform::executableFolder();
    // The client library the connection loads at its first attempt.
    QString clientLibraryName = platform::defaultClientLibraryName();
    // A deployment's default password for the connection; none by default.
    QString defaultPassword;
};

}  // namespace window
