// A slow link on loopback: a TCP relay between the check and the server that
// holds back every byte, in each direction, for half the round trip given, as
// a VPN or a branch office's line does, without limiting the bandwidth.
//
//   slow_link --to HOST:PORT --round-trip-ms MS --counts FILE
//
// Listens on a free port of 127.0.0.1 and prints "port=N" once it does; then
// relays every connection made to it until SIGTERM. FILE is rewritten each
// time a connection ends: "open=O connections=C round_trips=R", where a
// round trip is an answer that follows a request, counted per connection
// (the client sent something since the server last did), so that R is the
// number of times a client waited for its server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::microseconds oneWay{0};
std::string countsFile;

std::mutex countsMutex;
long openConnections = 0;
long connections = 0;
long roundTrips = 0;

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "slow_link: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// Under countsMutex: written whole under another name, then moved over.
void writeCounts()
{
    const std::string temporary = countsFile + ".new";
    std::FILE *file = std::fopen(temporary.c_str(), "w");
    if (!file)
        return;
    std::fprintf(file, "open=%ld connections=%ld round_trips=%ld\n", openConnections, connections, roundTrips);
    std::fclose(file);
    std::rename(temporary.c_str(), countsFile.c_str());
}

// One direction of one connection: what the reader takes in is written out
// by the writer once it has been held for the one-way delay, in order.
class Pipe {
public:
    Pipe(int from, int to) : from_(from), to_(to) {}

    // Reads until the end of the stream; onData is called for every chunk as it arrives.
    template <typename OnData>
    void read(OnData onData)
    {
        std::vector<char> buffer(65536);
        for (;;) {
            const ssize_t got = ::recv(from_, buffer.data(), buffer.size(), 0);
            if (got < 0 && errno == EINTR)
                continue;
            Chunk chunk{Clock::now() + oneWay, {}};
            if (got > 0) {
                chunk.bytes.assign(buffer.data(), buffer.data() + got);
                onData();
            }
            {
                std::lock_guard lock(mutex_);
                chunks_.push_back(std::move(chunk));
            }
            changed_.notify_one();
            if (got <= 0)
                return;
        }
    }

    void write()
    {
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !chunks_.empty(); });
                chunk = std::move(chunks_.front());
                chunks_.pop_front();
            }
            std::this_thread::sleep_until(chunk.due);
            if (chunk.bytes.empty()) {
                // The end of the stream goes on as the end of this side's sending.
                ::shutdown(to_, SHUT_WR);
                return;
            }
            std::size_t sent = 0;
            while (sent < chunk.bytes.size()) {
                const ssize_t put = ::send(to_, chunk.bytes.data() + sent, chunk.bytes.size() - sent, MSG_NOSIGNAL);
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0) {
                    // The other side is gone: what comes is dropped, the reader ends by itself.
                    ::shutdown(from_, SHUT_RD);
                    drain();
                    return;
                }
                sent += std::size_t(put);
            }
        }
    }

private:
    struct Chunk {
        Clock::time_point due;
        std::vector<char> bytes;  // empty: the end of the stream
    };

    void drain()
    {
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !chunks_.empty(); });
            const bool end = chunks_.front().bytes.empty();
            chunks_.pop_front();
            if (end)
                return;
        }
    }

    int from_;
    int to_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> chunks_;
};

void relay(int client, const sockaddr_in &target)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr *>(&target), sizeof target) != 0) {
        ::close(client);
        if (server >= 0)
            ::close(server);
        return;
    }
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    {
        std::lock_guard lock(countsMutex);
        ++openConnections;
        ++connections;
    }

    std::atomic<bool> asked{false};
    long turns = 0;
    Pipe up(client, server);
    Pipe down(server, client);
    std::thread upWriter([&] { up.write(); });
    std::thread downWriter([&] { down.write(); });
    std::thread upReader([&] { up.read([&] { asked.store(true); }); });
    down.read([&] {
        if (asked.exchange(false))
            ++turns;
    });
    upReader.join();
    upWriter.join();
    downWriter.join();
    ::close(client);
    ::close(server);

    std::lock_guard lock(countsMutex);
    --openConnections;
    roundTrips += turns;
    writeCounts();
}

sockaddr_in address(const std::string &hostPort)
{
    const std::size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos)
        fail("--to wants HOST:PORT");
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(std::uint16_t(std::atoi(hostPort.c_str() + colon + 1)));
    if (::inet_pton(AF_INET, hostPort.substr(0, colon).c_str(), &result.sin_addr) != 1)
        fail("--to wants an IPv4 address");
    return result;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string to;
    double roundTripMs = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--to")
            to = argv[i + 1];
        else if (option == "--round-trip-ms")
            roundTripMs = std::atof(argv[i + 1]);
        else if (option == "--counts")
            countsFile = argv[i + 1];
    }
    if (to.empty() || roundTripMs < 0 || countsFile.empty()) {
        std::fprintf(stderr, "usage: slow_link --to HOST:PORT --round-trip-ms MS --counts FILE\n");
        return 2;
    }
    oneWay = std::chrono::microseconds(long(roundTripMs * 500));
    const sockaddr_in target = address(to);

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in here{};
    here.sin_family = AF_INET;
    here.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof here;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&here), sizeof here) != 0 ||
        ::listen(listener, 64) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&here), &length) != 0)
        fail("cannot listen on loopback");
    {
        std::lock_guard lock(countsMutex);
        writeCounts();
    }
    std::printf("port=%d\n", ntohs(here.sin_port));
    std::fflush(stdout);
    std::signal(SIGPIPE, SIG_IGN);

    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) {
            if (errno == EINTR)
                continue;
            fail("accept");
        }
        std::thread([client, target] { relay(client, target); }).detach();
    }
}
