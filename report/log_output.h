#pragma once

#include "report/log_formats.h"

#include <QByteArrayView>
#include <QString>

#include <cstdio>
#include <memory>

class QFile;

namespace report {

class LogFileWriter;

// Where the command line writes a run: standard output, as the bytes come,
// or a file that is replaced only by a complete new one (LogFileWriter).
class LogOutput {
public:
    // Standard output (or the stream given, which stays open): to a file or
    // pipe the bytes as they come, byte for byte. A console that is given
    // text (platform::isConsole), which would read the bytes in a code page
    // of its own, gets the text they encode in the format's encoding.
    explicit LogOutput(OutputFormat format, std::FILE *stream = stdout);
    // The file; throws FileCreateError at once when it cannot be written,
    // FileReplaceError when no new file can be made beside it (the old file
    // is never written over in place).
    explicit LogOutput(const QString &fileName);
    ~LogOutput();
    LogOutput(const LogOutput &) = delete;
    LogOutput &operator=(const LogOutput &) = delete;

    // Bytes of whole lines. Throws StreamWriteError when they do not all get out.
    void write(QByteArrayView bytes);
    // The run is complete: the file takes its place. Without this call
    // nothing of the run is left in a file.
    void commit();
    // The run will not be complete: the file goes now, with the empty one
    // made in its place, as at the end of a run without commit(), so that
    // none is left where the process ends before the run does (a console
    // that closes, a session that ends). Standard output goes on as before;
    // what is written to the file from now on goes nowhere.
    void abandon();

private:
    std::unique_ptr<LogFileWriter> file_;
    std::unique_ptr<QFile> stream_;
    std::FILE *console_ = nullptr;
    OutputFormat format_ = OutputFormat::Text;
    bool abandoned_ = false;
};

}  // namespace report
