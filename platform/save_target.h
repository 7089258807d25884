#pragma once

#include <QString>

namespace platform {

// How opening a file for writing would go, asked before anything is written:
// the system's error code (0 when it can be written; systemErrorText gives
// its text), whether the name is no regular file (a pipe, a device), which is
// refused before anything opens it, and whether asking created the file.
struct SaveTargetProbe {
    int error = 0;
    bool notRegular = false;
    bool created = false;
};
SaveTargetProbe probeSaveTarget(const QString &path);

}  // namespace platform
