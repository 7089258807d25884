#pragma once

#include <QByteArray>
#include <QFile>

namespace fbtest {

// AddressSanitizer keeps freed memory in quarantine, so resident memory says
// nothing about leaks there (its leak checker does); memory bounds are
// checked in the plain build only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryIsMeaningful = false;
#else
constexpr bool kResidentMemoryIsMeaningful = true;
#endif

// Resident memory of this process in kB (VmRSS), or -1 where it cannot be read.
inline long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

}  // namespace fbtest
