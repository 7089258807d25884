#include "tests/support/holding_program.h"

#include <QProcessEnvironment>

namespace fbtest {

HoldingProgram::HoldingProgram(const QString &databaseName, const QString &password)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ISC_PASSWORD"));
    if (!password.isEmpty())
        environment.insert(QStringLiteral("ISC_PASSWORD"), password);
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral(DK_DATABASE_HOLDER), {databaseName});
    // The answer comes once the client has tried: at once for a file, and
    // within the client's own time-outs for a server.
    if (!process_.waitForStarted(30000))
        answer_ = QStringLiteral("failed: the program did not start: ") + process_.errorString();
    else if (process_.canReadLine() || process_.waitForReadyRead(60000))
        answer_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    else
        answer_ = QStringLiteral("failed: no answer: ") + QString::fromLocal8Bit(process_.readAllStandardError());
}

HoldingProgram::~HoldingProgram()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(30000)) {
        process_.kill();
        process_.waitForFinished(30000);
    }
}

}  // namespace fbtest
