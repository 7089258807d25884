#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

namespace report {

class LogFileWriter;

// Where the command line writes a run: standard output, as the bytes come,
// or a file that is replaced only by a complete new one (LogFileWriter).
class LogOutput {
public:
    // Standard output.
    LogOutput();
    // The file; throws FileCreateError at once when it cannot be written,
    // FileReplaceError when no new file can be made beside it (the old file
    // is never written over in place).
    explicit LogOutput(const QString &fileName);
    ~LogOutput();
    LogOutput(const LogOutput &) = delete;
    LogOutput &operator=(const LogOutput &) = delete;

    // Throws StreamWriteError when the bytes do not all get out.
    void write(QByteArrayView bytes);
    // The run is complete: the file takes its place. Without this call
    // nothing of the run is left in a file.
    void commit();

private:
    std::unique_ptr<LogFileWriter> file_;
};

}  // namespace report
