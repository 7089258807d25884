#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/syscall.h>
#include <unistd.h>

namespace fbtest {

// A stop ends a run within a second, and the program ends at once on a
// second signal. The tests that time these allow more: the sanitized tests
// run on a machine that builds and tests other things meanwhile, where a
// thread can wait its turn for a good part of a second. The bound stays
// below what a stop takes that misses its call: the 5 s an end waits for a
// run (CheckRunner::kEndWaitMs), the client's own timeouts, or the hours
// of the slow tables.
constexpr int kStopBoundMs = 3000;

// How long a test waits for something that takes milliseconds, such as a
// run reaching the point a hold waits at: only a fault takes this long.
constexpr int kEventWaitMs = 60000;

// The kernel's number of the calling thread.
inline long currentThreadId()
{
    return long(::syscall(SYS_gettid));
}

// The system call the thread of this process waits in, from
// /proc/self/task/ID/syscall; -1 while it runs, or when that cannot be read.
inline long systemCallOf(long threadId)
{
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(threadId));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool number = false;
    const long call = file.readLine().split(' ').value(0).trimmed().toLong(&number);
    return number ? call : -1;
}

// Whether the thread waits for data from a socket or a pipe: the client
// waiting for a server's answer.
inline bool waitsToReceive(long threadId)
{
    switch (systemCallOf(threadId)) {
    case SYS_read:
    case SYS_recvfrom:
    case SYS_recvmsg:
    case SYS_poll:
    case SYS_ppoll:
    case SYS_select:
    case SYS_pselect6:
    case SYS_epoll_wait:
    case SYS_epoll_pwait:
        return true;
    default:
        return false;
    }
}

}  // namespace fbtest
