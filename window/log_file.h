#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace window {

// The bytes of the saved log: every line in the system's single-byte code
// page (best-fit substitutes where a character has none), then CR LF.
QByteArray logFileBytes(const QStringList &lines);

// Writes the log file, replacing the file of that name only once every byte
// is written, so a failed write leaves the old file as it was.
// Throws FileCreateError when the file cannot be created or written at all,
// StreamWriteError when the bytes do not all reach it.
void saveLogFile(const QString &fileName, const QStringList &lines);

}  // namespace window
