#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

class QSaveFile;

namespace report {

// The bytes of the saved log: every line in the system's single-byte code
// page (best-fit substitutes where a character has none), then CR LF.
QByteArray logFileBytes(const QStringList &lines);

// Writes a file that replaces the file of that name only once every byte is
// written: the bytes go to a new file beside it, renamed over it at commit().
// A failed or abandoned write leaves the old file as it was, and no file at
// all where there was none.
class LogFileWriter {
public:
    // What to do with a file that may be written in a folder where no new
    // file can be made.
    enum class WhenNoNewFile {
        Fail,          // throw FileReplaceError: the old file stays as it was
        WriteInPlace,  // write over the file itself, as a user saving by hand expects
    };

    // Throws FileCreateError when the file cannot be created or written at
    // all (read-only file, missing folder, a folder of that name, no right to
    // write), and when the name is not a regular file (a pipe or a device):
    // such a target is never opened.
    explicit LogFileWriter(const QString &fileName, WhenNoNewFile whenNoNewFile = WhenNoNewFile::Fail);
    ~LogFileWriter();
    LogFileWriter(const LogFileWriter &) = delete;
    LogFileWriter &operator=(const LogFileWriter &) = delete;

    // Throws StreamWriteError when the bytes do not all reach the file.
    void write(QByteArrayView bytes);
    // Lines in the log's code page, each ended by CR LF.
    void writeLines(const QStringList &lines);
    // Puts the new file in place; throws StreamWriteError when it cannot.
    void commit();

private:
    void writeAll(const char *data, qsizetype size);
    void flushBuffer();
    [[noreturn]] void writeFailed();

    QString path_;
    QString nativePath_;
    bool probeCreated_ = false;
    bool committed_ = false;
    std::unique_ptr<QSaveFile> file_;
    QByteArray buffer_;
    qsizetype used_ = 0;
};

}  // namespace report
