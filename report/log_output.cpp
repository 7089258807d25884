#include "report/log_output.h"

#include "platform/os.h"
#include "report/file_errors.h"
#include "report/log_file.h"

#include <QFile>

#include <cerrno>

namespace report {

LogOutput::LogOutput(OutputFormat format, std::FILE *stream) : format_(format)
{
    if (platform::isConsole(stream)) {
        console_ = stream;
        return;
    }
    // Unbuffered: a reader at the other end of a pipe sees the findings as
    // they come.
    stream_ = std::make_unique<QFile>();
    stream_->open(stream, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
}

LogOutput::LogOutput(const QString &fileName) : file_(std::make_unique<LogFileWriter>(fileName)) {}

LogOutput::~LogOutput() = default;

void LogOutput::write(QByteArrayView bytes)
{
    if (abandoned_)
        return;
    if (file_) {
        file_->write(bytes);
        return;
    }
    if (console_) {
        // The text log is in the saved log's code page, the other formats in
        // UTF-8; each write holds whole lines, so each decodes on its own.
        const QString text =
            format_ == OutputFormat::Text ? platform::fromAnsiCodePage(bytes) : QString::fromUtf8(bytes);
        if (!platform::writeText(console_, text)) {
            const int error = errno;
            throw StreamWriteError(QStringLiteral("standard output"), platform::errnoText(error));
        }
        return;
    }
    if (stream_->write(bytes.data(), bytes.size()) != bytes.size() || !stream_->flush())
        throw StreamWriteError(QStringLiteral("standard output"), stream_->errorString());
}

void LogOutput::commit()
{
    if (file_)
        file_->commit();
}

void LogOutput::abandon()
{
    if (!file_)
        return;
    file_.reset();
    abandoned_ = true;
}

}  // namespace report
