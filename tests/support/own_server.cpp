/*
 * Runs a server through a script's start, stop and restart commands, and reads its port, password
 * and pid from files in the state folder. They are read anew at each call, so a new pid after a
 * restart is picked up.
 */
#include "tests/support/own_server.h"

#include <QFile>
#include <QProcess>

#include <csignal>

namespace fbtest {

namespace {
QString script()
{
    return QStringLiteral(DK_SOURCE_DIR "/scripts/fbserver.sh");
}
}  // namespace

OwnServer::OwnServer(const QString &stateFolder) : state_(stateFolder)
{
    // execute waits for the script to end; anything but exit code 0 counts as not started.
    started_ = QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("start"), state_}) == 0;
}

OwnServer::~OwnServer()
{
    thaw();  // a frozen server cannot be stopped
    QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("stop"), state_});
}

bool OwnServer::restart()
{
    thaw();
    started_ = QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("restart"), state_}) == 0;
    return started_;
}

QString OwnServer::read(const QString &name) const
{
    QFile file(state_ + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

QString OwnServer::address() const
{
    return QStringLiteral("127.0.0.1/") + read(QStringLiteral("port"));
}

QString OwnServer::password() const
{
    return read(QStringLiteral("password"));
}

void OwnServer::signal(int number) const
{
    // A missing or unreadable file gives 0. It must not reach kill, where 0 means the test's own
    // process group and negative numbers mean other groups.
    const int pid = read(QStringLiteral("pid")).toInt();
    if (pid > 0)
        ::kill(pid, number);
}

void OwnServer::kill() const
{
    signal(SIGKILL);
}

void OwnServer::freeze() const
{
    signal(SIGSTOP);
}

void OwnServer::thaw() const
{
    signal(SIGCONT);
}

}  // namespace fbtest
