// The replay burst: one epoll loop reads every client and compares its bytes with the snapshot.
#include "bench/relay/replay.h"

#include "bench/relay/clients.h"
#include "bench/relay/loopback.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

// A full 24-line screen: bold and reverse runs, line drawing, a scroll region and the cursor
// left mid-screen, so the snapshot carries modes, sets and attributes as well as text.
std::string screenBytes()
{
    std::string s = "\x1b[H\x1b[2J";
    for (int row = 1; row <= 24; ++row) {
        s += "\x1b[" + std::to_string(row) + ";1H";
        s += (row % 3 == 0 ? "\x1b[1m" : row % 3 == 1 ? "\x1b[7m" : "\x1b[4m");
        s += "row " + std::to_string(row) + "\x1b[m ";
        s += "\x1b(0lqqqqqqqqk\x1b(B ";
        for (int col = 0; col < 56; ++col)
            s += static_cast<char>('A' + (row + col) % 26);
    }
    s += "\x1b[5;20r\x1b[12;40H";
    return s;
}

// What one client receives on a quiet line: everything until nothing more came for `quietMs`.
std::string readUntilQuiet(unsigned port, int quietMs)
{
    const int fd = connectLoopback(port, Connect::InBackground);
    std::string got;
    if (fd < 0)
        return got;
    pollfd p {fd, POLLIN, 0};
    char buffer[65536];
    while (poll(&p, 1, quietMs) > 0) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return got;
}

}  // namespace

ReplayBurst measureReplayBurst(Relay& relay, int clients, double allowedSeconds)
{
    ReplayBurst b;
    b.clients = clients;
    const std::string screen = screenBytes();
    relay.device().writeAll(screen.data(), screen.size());
    std::string snapshot = readUntilQuiet(relay.port(), 300);
    for (int tries = 0; tries < 20; ++tries) {
        const std::string again = readUntilQuiet(relay.port(), 300);
        if (again == snapshot && !snapshot.empty())
            break;
        snapshot = again;
    }
    b.snapshotBytes = snapshot.size();
    if (snapshot.empty())
        return b;

    struct Client {
        int fd = -1;
        std::size_t received = 0;
        bool done = false;
    };
    std::vector<Client> pool(static_cast<std::size_t>(clients));
    const int epoll = epoll_create1(EPOLL_CLOEXEC);
    const std::int64_t start = nowNs();
    for (int i = 0; i < clients; ++i) {
        Client& c = pool[static_cast<std::size_t>(i)];
        c.fd = connectLoopback(relay.port(), Connect::InBackground);
        epoll_event e {};
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.u32 = static_cast<std::uint32_t>(i);
        if (c.fd >= 0)
            epoll_ctl(epoll, EPOLL_CTL_ADD, c.fd, &e);
    }
    std::int64_t last = start;
    const std::int64_t deadline = start + static_cast<std::int64_t>(allowedSeconds * 1e9);
    std::vector<char> buffer(65536);
    epoll_event events[256];
    while (b.served + b.wrong < clients && nowNs() < deadline) {
        const int n = epoll_wait(epoll, events, 256, 50);
        for (int k = 0; k < n; ++k) {
            Client& c = pool[events[k].data.u32];
            if (c.done)
                continue;
            const ssize_t got = recv(c.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN)) {
                c.done = true;
                ++b.wrong;  // closed before the snapshot was whole
                continue;
            }
            if (got < 0)
                continue;
            const std::size_t size = static_cast<std::size_t>(got);
            if (c.received + size > snapshot.size()
                || std::memcmp(buffer.data(), snapshot.data() + c.received, size) != 0) {
                c.done = true;
                ++b.wrong;
                continue;
            }
            c.received += size;
            if (c.received == snapshot.size()) {
                c.done = true;
                ++b.served;
                last = nowNs();
            }
        }
    }
    b.seconds = double(last - start) / 1e9;
    for (Client& c : pool)
        if (c.fd >= 0)
            close(c.fd);
    close(epoll);
    return b;
}

}  // namespace bench
