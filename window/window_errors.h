#pragma once

#include <QString>

#include <stdexcept>

namespace window {

// Errors of the window's own; what() is UTF-8, message() the text itself.
class WindowError : public std::runtime_error {
public:
    explicit WindowError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// The log file cannot be created or emptied; systemText is the system's
// text for the cause, without trailing period.
class FileCreateError : public WindowError {
public:
    FileCreateError(const QString &nativePath, const QString &systemText)
        : WindowError(QStringLiteral("Cannot create file \"%1\". %2").arg(nativePath, systemText))
    {
    }
};

// Not every byte of the log file reached the disk.
class StreamWriteError : public WindowError {
public:
    StreamWriteError() : WindowError(QStringLiteral("Stream write error")) {}
};

// The log cannot take another line.
class LogFullError : public WindowError {
public:
    LogFullError() : WindowError(QStringLiteral("Unable to insert a line")) {}
};

}  // namespace window
