#include "platform/save_target.h"

#include <QDir>

#include <windows.h>

namespace platform {

// Opened once as the save will open it, for writing and shared with nobody:
// a read-only file, a missing folder, a folder of that name or a file another
// program holds open give the system's own error. A device name (CON, NUL,
// a pipe) is no file on a disk and is refused.
SaveTargetProbe probeSaveTarget(const QString &fileName)
{
    SaveTargetProbe probe;
    const QString native = QDir::toNativeSeparators(fileName);
    const auto *path = reinterpret_cast<const wchar_t *>(native.utf16());
    const DWORD attributes = GetFileAttributesW(path);
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (existed && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        probe.error = ERROR_ACCESS_DENIED;
        return probe;
    }
    const HANDLE handle = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        probe.error = int(GetLastError());
        return probe;
    }
    const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    const bool onDisk = GetFileType(handle) == FILE_TYPE_DISK;
    CloseHandle(handle);
    if (!onDisk) {
        probe.notRegular = true;
        return probe;
    }
    probe.created = created && !existed;
    return probe;
}

}  // namespace platform
