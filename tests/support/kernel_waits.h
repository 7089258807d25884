#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/syscall.h>
#include <unistd.h>

// What the threads of a process wait for, as Linux tells it in /proc: for
// the tests that act once a thread waits in the kernel.

namespace fbtest {

// The kernel's number of the calling thread.
inline long currentThreadId()
{
    return long(::syscall(SYS_gettid));
}

// What a thread waits for in the kernel: the system call and its first
// argument, from /proc/PROCESS/task/THREAD/syscall. The number is -1 while
// the thread runs, or when that cannot be read.
struct SystemCall {
    long number = -1;
    qulonglong firstArgument = 0;
};

inline SystemCall systemCallOf(long thread, long process = long(::getpid()))
{
    QFile file(QStringLiteral("/proc/%1/task/%2/syscall").arg(process).arg(thread));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readLine().trimmed().split(' ');
    bool number = false;
    SystemCall call;
    call.number = fields.value(0).toLong(&number);
    if (!number)
        return {};
    call.firstArgument = fields.value(1).toULongLong(nullptr, 16);
    return call;
}

// Whether the thread of this process waits for data from a socket or a
// pipe: the client waiting for a server's answer.
inline bool waitsToReceive(long thread)
{
    switch (systemCallOf(thread).number) {
    case SYS_read:
    case SYS_recvfrom:
    case SYS_recvmsg:
    case SYS_poll:
    case SYS_ppoll:
    case SYS_select:
    case SYS_pselect6:
    case SYS_epoll_wait:
    case SYS_epoll_pwait: return true;
    default: return false;
    }
}

// Whether the main thread of the process waits in a write to the file
// descriptor.
inline bool waitsToWrite(long process, int descriptor)
{
    const SystemCall call = systemCallOf(process, process);
    return (call.number == SYS_write || call.number == SYS_writev) && call.firstArgument == qulonglong(descriptor);
}

// Whether a signal sent to the process has not yet been taken by one of
// its threads (/proc/PROCESS/status, ShdPnd).
inline bool signalPending(long process, int signal)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(process));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine())
        if (line.startsWith("ShdPnd:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

}  // namespace fbtest
