#pragma once

#include <QString>

namespace platform {

// Reads values of a Windows profile ("INI") file the way the system's
// profile-string function does; see ini_file.cpp for the rules. Never writes.
class IniFile {
public:
    explicit IniFile(QString path);  // does not touch the file
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;

    // Longest value handed out, as with a 2048-character buffer.
    static constexpr int kMaxValueLength = 2047;

private:
    QString path_;
};

}  // namespace platform
