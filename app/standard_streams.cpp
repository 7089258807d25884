/*
 * Writes text to the standard streams and words a failed write.
 */
#include "app/standard_streams.h"

#include "platform/os.h"
#include "report/file_errors.h"

#include <cerrno>

namespace app {

bool printTo(std::FILE *stream, const QString &text)
{
    return platform::writeText(stream, text);
}

QString standardOutputError()
{
    // Saved first, since later calls may change errno.
    const int error = errno;
    return report::StreamWriteError(QStringLiteral("standard output"), platform::errnoText(error)).message();
}

}  // namespace app
