#pragma once

#include <QString>

namespace db {

// Whether the client reaches the database through a server over a network
// (TCP "host:path", "host/port:path", "inet://...", or a Windows named pipe
// "\\host\path", "wnet://..."), and not through the embedded engine or a
// local server's shared memory (a plain path, a drive letter, "xnet://"),
// where no link's round trip is to be waited for.
bool namesServer(const QString &databaseName);

}  // namespace db
