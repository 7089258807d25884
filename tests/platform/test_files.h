#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace platform_test {

// Folder for a test's QTemporaryDir: the build's scratch folder when the test
// runs under CTest, the system's temp folder otherwise.
QString scratchFolder();

// Writes the bytes to a new file; false when that fails.
bool writeFile(const QString &path, const QByteArray &bytes);

QByteArray readFile(const QString &path);

// A string literal's bytes, embedded NUL bytes included (a plain const char *
// conversion stops at the first).
template <std::size_t N>
QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

}  // namespace platform_test
