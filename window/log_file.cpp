#include "window/log_file.h"

#include "platform/os.h"
#include "window/window_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace window {
namespace {

// How opening the target for writing went: the system's error code (0 when
// it can be written) and whether the probe itself created the file.
struct Probe {
    int error = 0;
    bool created = false;
    bool regularFile = true;
};

// The new file is written beside the target and renamed over it, so nothing
// opens the target itself for writing. Opening it once here, without
// truncating, gives the system's own answer (read-only file, folder without
// write rights, missing folder, a folder of that name) before anything is
// written.
Probe probeTarget(const QByteArray &path)
{
    Probe probe;
    struct stat before {};
    const bool existed = ::stat(path.constData(), &before) == 0;
    // A file nobody may write is read-only, for the administrator too, as
    // the read-only mark of the suite's other programs' system is.
    if (existed && S_ISREG(before.st_mode) && (before.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        probe.error = EACCES;
        return probe;
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        probe.error = errno;
        return probe;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) == 0)
        probe.regularFile = S_ISREG(opened.st_mode);
    ::close(fd);
    probe.created = !existed;
    return probe;
}

// Qt's error texts end in a period; the message puts its own punctuation.
QString reasonOf(const QFileDevice &file)
{
    QString reason = file.errorString();
    while (!reason.isEmpty() && (reason.back() == u'.' || reason.back().isSpace()))
        reason.chop(1);
    return reason;
}

// A device or a pipe cannot be replaced by renaming; it is written directly.
void writeDirectly(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileCreateError(QDir::toNativeSeparators(path), reasonOf(file));
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw StreamWriteError();
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw StreamWriteError();
}

}  // namespace

QByteArray logFileBytes(const QStringList &lines)
{
    QByteArray bytes;
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    bytes.reserve(size);
    for (const QString &line : lines) {
        bytes += platform::toAnsiCodePage(line);
        bytes += "\r\n";
    }
    return bytes;
}

void saveLogFile(const QString &fileName, const QStringList &lines)
{
    const QString path = QFileInfo(fileName).absoluteFilePath();
    const QString nativePath = QDir::toNativeSeparators(path);
    const Probe probe = probeTarget(QFile::encodeName(path));
    if (probe.error != 0)
        throw FileCreateError(nativePath, platform::systemErrorText(probe.error));

    bool done = false;
    // A file that did not exist before stays away when the save fails.
    auto removeProbe = qScopeGuard([&] {
        if (probe.created && !done)
            QFile::remove(path);
    });

    const QByteArray bytes = logFileBytes(lines);
    if (!probe.regularFile) {
        writeDirectly(path, bytes);
        done = true;
        return;
    }

    QSaveFile file(path);
    // A writable file in a folder where no new file can be made is written in
    // place, as the only way to save there at all.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw FileCreateError(nativePath, reasonOf(file));
    if (file.write(bytes) != bytes.size())
        throw StreamWriteError();  // the destructor drops the new file
    if (!file.commit())
        throw StreamWriteError();
    done = true;
}

}  // namespace window
