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
    const QString state = qEnvironmentVariable("DK_SERVER_STATE");
    if (state.isEmpty())
        return {};
    const QString port = readTrimmed(state + QStringLiteral("/port"));
    if (port.isEmpty())
        return {};
    return {QStringLiteral("127.0.0.1/") + port, readTrimmed(state + QStringLiteral("/password"))};
}

}  // namespace fbtest
