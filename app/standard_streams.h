#pragma once

#include <QString>

#include <cstdio>

namespace app {

// The text in UTF-8, at once: a progress line or a message is seen as it is
// written, also when the stream is a pipe.
void printTo(std::FILE *stream, const QString &text);

}  // namespace app
