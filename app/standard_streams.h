#pragma once

#include <QString>

#include <cstdio>

namespace app {

// The text in UTF-8, at once: a progress line or a message is seen as it is
// written, also when the stream is a pipe. False when not all of it got out
// (errno tells why).
bool printTo(std::FILE *stream, const QString &text);

// The error of the last failed write to standard output, from errno, as the
// command line reports a failed write of its log there.
QString standardOutputError();

}  // namespace app
