#pragma once

#include <QString>

namespace fbtest {

// A Firebird server of the test's own on loopback (scripts/fbserver.sh),
// which the test may freeze, thaw or kill without disturbing other tests.
class OwnServer {
public:
    explicit OwnServer(const QString &stateFolder);
    ~OwnServer();
    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;

    bool started() const { return started_; }
    QString address() const;
    QString password() const;
    // SIGKILL, SIGSTOP and SIGCONT to the server process.
    void kill() const;
    void freeze() const;
    void thaw() const;
    // Stops it (if it still runs) and starts it again with the same port,
    // password and databases: what a restarted server looks like to a client.
    bool restart();

private:
    QString read(const QString &name) const;
    void signal(int number) const;

    QString state_;
    bool started_ = false;
};

}  // namespace fbtest
