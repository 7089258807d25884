#include "app/standard_streams.h"

#include "platform/os.h"
#include "report/file_errors.h"

#include <cerrno>

namespace app {

bool printTo(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const bool whole = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) == std::size_t(bytes.size());
    return std::fflush(stream) == 0 && whole;
}

QString standardOutputError()
{
    const int error = errno;
    return report::StreamWriteError(QStringLiteral("standard output"), platform::systemErrorText(error)).message();
}

}  // namespace app
