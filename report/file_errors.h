#pragma once

#include "platform/error.h"

namespace report {

// The file cannot be created or emptied; systemText is the system's text for
// the cause, without trailing period.
class FileCreateError : public platform::Error {
public:
    FileCreateError(const QString &nativePath, const QString &systemText)
        : platform::Error(QStringLiteral("Cannot create file \"%1\". %2").arg(nativePath, systemText))
    {
    }
};

// The file may be written, but no new file can be made in its folder to
// take its place whole; systemText as above.
class FileReplaceError : public platform::Error {
public:
    FileReplaceError(const QString &nativePath, const QString &systemText)
        : platform::Error(QStringLiteral("Cannot replace file \"%1\": no new file can be made in its folder. %2")
                              .arg(nativePath, systemText))
    {
    }
};

// Not every byte reached the file; names the file and the system's reason.
class StreamWriteError : public platform::Error {
public:
    StreamWriteError(const QString &nativePath, const QString &systemText)
        : platform::Error(QStringLiteral("Stream write error \"%1\". %2").arg(nativePath, systemText))
    {
    }
};

}  // namespace report
