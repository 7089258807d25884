/*
 * Reads and writes whole files for tests, and picks the folder their scratch files go in.
 */
#include "test_files.h"

#include <QDir>
#include <QFile>

namespace platform_test {

QString scratchFolder()
{
    const QString fromCtest = qEnvironmentVariable("DK_TEST_TMP");
    return fromCtest.isEmpty() ? QDir::tempPath() : fromCtest;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives empty bytes, just as an empty file does.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace platform_test
