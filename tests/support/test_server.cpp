#include "tests/support/test_server.h"

#include <QFile>

namespace fbtest {

namespace {
QString readTrimmed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}
}  // namespace

TestServer testServer()
{
    const QString state = qEnvironmentVariable("DK_SERVER_STATE", QStringLiteral(DK_DEFAULT_SERVER_STATE));
    if (state.isEmpty())
        return {};
    // The pid file is there only while a server runs; the port file stays.
    const QString port = readTrimmed(state + QStringLiteral("/port"));
    if (port.isEmpty() || !QFile::exists(state + QStringLiteral("/pid")))
        return {};
    return {QStringLiteral("127.0.0.1/") + port, readTrimmed(state + QStringLiteral("/password"))};
}

}  // namespace fbtest
