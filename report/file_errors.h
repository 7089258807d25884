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

// Not every byte reached the file; names the file and the system's reason.
class StreamWriteError : public platform::Error {
public:
    StreamWriteError(const QString &nativePath, const QString &systemText)
        : platform::Error(QStringLiteral("Stream write error \"%1\". %2").arg(nativePath, systemText))
    {
    }
};

}  // namespace report
