#include "report/log_output.h"

#include "report/file_errors.h"
#include "report/log_file.h"

#include <QFile>

#include <cstdio>

namespace report {

namespace {

// Standard output, opened once; its bytes go out at every write, so that a
// reader at the other end of a pipe sees the findings as they come.
QFile &standardOutput()
{
    static QFile *const out = [] {
        auto *file = new QFile;
        file->open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
        return file;
    }();
    return *out;
}

}  // namespace

LogOutput::LogOutput() = default;

LogOutput::LogOutput(const QString &fileName) : file_(std::make_unique<LogFileWriter>(fileName)) {}

LogOutput::~LogOutput() = default;

void LogOutput::write(QByteArrayView bytes)
{
    if (file_) {
        file_->write(bytes);
        return;
    }
    QFile &out = standardOutput();
    if (out.write(bytes.data(), bytes.size()) != bytes.size() || !out.flush())
        throw StreamWriteError(QStringLiteral("standard output"), out.errorString());
}

void LogOutput::commit()
{
    if (file_)
        file_->commit();
}

}  // namespace report
