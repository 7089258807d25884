#pragma once

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fbtest {

// A port on loopback that takes connections and never answers: the
// system completes each connection from its backlog, and nothing is ever
// read or written. A client that attaches there waits until it gives up.
class SilentServer {
public:
    SilentServer()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(socket_, 16) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (socket_ >= 0)
            ::close(socket_);
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    bool listening() const { return port_ != 0; }
    // Whether a client has connected: it then waits for an answer inside
    // its attach. The connection stays in the backlog, never taken.
    bool hasClient() const
    {
        pollfd waiting{socket_, POLLIN, 0};
        return ::poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN) != 0;
    }
    // A database name there, as a client names one on a server.
    QString databaseName() const { return QStringLiteral("127.0.0.1/%1:/data/tovek.fdb").arg(port_); }

private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace fbtest
