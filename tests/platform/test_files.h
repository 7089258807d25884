#pragma once

#include <QByteArray>
#include <QString>

namespace platform_test {

// Folder for a test's QTemporaryDir: the build's scratch folder when the test
// runs under CTest, the system's temp folder otherwise.
QString scratchFolder();

// Writes the bytes to a new file; false when that fails.
bool writeFile(const QString &path, const QByteArray &bytes);

QByteArray readFile(const QString &path);

}  // namespace platform_test
