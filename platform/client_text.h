#pragma once

#include "platform/code_page.h"

#include <QByteArray>
#include <QString>

namespace platform {

using ClientTextEncoder = QByteArray (*)(const QString &text);

// How a client library older than Firebird 3 is given the attachment's texts
// (the database name, the user name, the password): it takes them as bytes
// in the system's own encoding and passes them on as they are. On Windows
// that is the ANSI code page, as the suite's programs give them; here, where
// no such program runs, the encoding of the settings file they were read
// from, so that they reach the server as the person who wrote them meant.
ClientTextEncoder olderClientTextEncoder(TextEncoding settingsEncoding);

}  // namespace platform
