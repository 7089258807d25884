#pragma once

#include "platform/code_page.h"

#include <QString>

namespace platform {

// Reads values of a Windows profile ("INI") file the way the system's
// profile-string function does; see ini_file.cpp for the rules. Never writes.
class IniFile {
public:
    explicit IniFile(QString path);  // does not touch the file
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // The encoding the file's text is in, as readString() decodes it:
    // Windows-1252 for a file saved in that code page, UTF-8 otherwise (also
    // for a missing file, and for one in UTF-16, which 8-bit text cannot be).
    TextEncoding encoding() const;

    // Longest value handed out, as with a 2048-character buffer.
    static constexpr int kMaxValueLength = 2047;

private:
    QString path_;
};

}  // namespace platform
