#include "platform/save_target.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Opening the target once, without truncating, gives the system's own answer
// (read-only file, folder without write rights, missing folder, a folder of
// that name). Opening a pipe would hand its reader an empty file, or wait for
// one, so a name that is no regular file is not opened at all.
SaveTargetProbe probeSaveTarget(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    SaveTargetProbe probe;
    struct stat before {};
    const bool existed = ::stat(path.constData(), &before) == 0;
    if (existed && S_ISDIR(before.st_mode)) {
        probe.error = EISDIR;
        return probe;
    }
    if (existed && !S_ISREG(before.st_mode)) {
        probe.notRegular = true;
        return probe;
    }
    // A file nobody may write is read-only, for the administrator too, as
    // the read-only mark of the suite's other programs' system is.
    if (existed && (before.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        probe.error = EACCES;
        return probe;
    }
    // O_NONBLOCK: should a pipe appear under the name meanwhile, do not wait for its reader.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        probe.error = errno;
        return probe;
    }
    ::close(fd);
    probe.created = !existed;
    return probe;
}

}  // namespace platform
