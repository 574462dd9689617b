// The measurements: fan-out throughput, latency, connection burst, idle cost and a stalled reader.
#include "bench/relay/scenarios.h"
#include "bench/relay/clients.h"
#include "bench/relay/loopback.h"
#include "bench/relay/procinfo.h"
#include "bench/relay/stream.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

constexpr int kBatch = 5;             // clients connected at a time when setting up (ser2net listens with a backlog of 5)
constexpr double kSetupSeconds = 60;
constexpr double kBurstSeconds = 15;  // a burst not served by then counts as never served  // at most this long for all clients to be reached

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool settled(ClientState& c, std::uint64_t fed) { return c.closed || c.received >= fed; }

}  // namespace

std::unique_ptr<ClientPool> reachAll(Relay& relay, int count)
{
    // One sync byte per nudge, not a steady trickle: a relay that pays per byte and client would
    // otherwise be kept busy by the set-up itself.
    const char sync = static_cast<char>(kSyncByte);
    auto pool = std::make_unique<ClientPool>(relay.port(), count, kBatch,
                                             [&] { relay.device().writeAll(&sync, 1); }, relay.speaksTelnet());
    sleepMs(100);  // the last sync bytes arrive
    return pool;
}

double measurePtyAlone(double seconds)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "tidewire-bench-pty").string()
        + std::to_string(getpid());
    Device device(folder);
    const int port = open(device.slavePath().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    std::atomic<std::uint64_t> got {0};
    std::atomic<bool> wrong {false};
    std::atomic<bool> stop {false};
    std::thread reader([&] {
        const PatternTable table(65536);
        std::vector<char> buffer(65536);
        pollfd p {port, POLLIN, 0};
        while (!stop) {
            if (poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = read(port, buffer.data(), buffer.size());
            if (n <= 0)
                break;
            wrong = wrong || !table.matches(got, buffer.data(), static_cast<std::size_t>(n));
            got += static_cast<std::uint64_t>(n);
        }
    });
    const std::int64_t start = nowNs();
    const std::uint64_t fed = device.feedFor(seconds);
    ClientPool::waitFor([&] { return got >= fed; }, 10);
    const double elapsed = double(nowNs() - start) / 1e9;
    stop = true;
    reader.join();
    close(port);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return wrong || got != fed ? 0 : double(fed) / elapsed / 1e6;
}

Throughput measureThroughput(Relay& relay, ClientPool& clientPool, double feedSeconds)
{
    ClientPool* pool = &clientPool;
    const int clients = pool->size();
    Throughput t;
    t.clients = clients;
    const double cpuBefore = cpuSeconds(relay.pid());
    const std::int64_t start = nowNs();
    t.fed = relay.device().feedFor(feedSeconds);
    ClientPool::waitFor([&] {
        for (int i = 0; i < clients; ++i) {
            if (!settled(pool->client(i), t.fed))
                return false;
        }
        return true;
    }, 30);
    std::int64_t last = start;
    for (int i = 0; i < clients; ++i) {
        ClientState& c = pool->client(i);
        const bool whole = c.received == t.fed && c.errors == 0 && c.firstByteNs >= 0;
        if (c.closed)
            ++t.dropped;
        else if (!whole)
            ++t.corrupt;
        if (whole && !c.closed) {
            ++t.intact;
            last = std::max<std::int64_t>(last, c.lastByteNs);
        }
    }
    const double seconds = double(last - start) / 1e9;
    const double cpu = cpuSeconds(relay.pid()) - cpuBefore;
    t.aggregateMBps = seconds > 0 ? double(t.intact) * double(t.fed) / seconds / 1e6 : 0;
    t.relayCpuPercent = seconds > 0 ? 100 * cpu / seconds : 0;
    return t;
}

Latency measureLatency(Relay& relay, int probes, int others)
{
    Latency l;
    const auto pool = others > 0 ? reachAll(relay, others) : nullptr;
    const int fd = connectLoopback(relay.port(), Connect::Blocking);
    if (fd < 0) {
        l.lost = probes;
        return l;
    }
    char buffer[4096];
    const auto telnet = relay.speaksTelnet() ? std::make_unique<TelnetSession>() : nullptr;
    // Reached once a sync byte comes through; then the line is quiet before the probes.
    relay.device().startTrickle(2);
    receiveProbe(fd, telnet.get(), static_cast<char>(kSyncByte), 10000);
    relay.device().stopTrickle();
    sleepMs(50);
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
        if (telnet)
            telnet->decode(fd, buffer, n);
    std::vector<double> us;
    for (int k = 0; k < probes; ++k) {
        const char probe = static_cast<char>(patternByte(static_cast<std::uint64_t>(k)));
        const std::int64_t t0 = nowNs();
        relay.device().writeAll(&probe, 1);
        if (!receiveProbe(fd, telnet.get(), probe, 1000)) {
            ++l.lost;
            continue;
        }
        us.push_back(double(nowNs() - t0) / 1e3);
        sleepMs(1);
    }
    close(fd);
    std::sort(us.begin(), us.end());
    l.samples = static_cast<int>(us.size());
    if (!us.empty()) {
        l.p50us = us[us.size() / 2];
        l.p99us = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
    return l;
}

Trickle measureTrickle(Relay& relay, ClientPool& pool, double perSecond, double seconds)
{
    Trickle t;
    t.clients = pool.size();
    if (t.clients == 0)
        return t;
    const std::uint64_t from = pool.client(0).received;
    t.fed = static_cast<std::uint64_t>(perSecond * seconds);
    std::vector<std::int64_t> written(t.fed, 0), arrived(t.fed, -1);
    ClientState& last = pool.client(t.clients - 1);
    last.arrivalFrom = from;
    last.arrivalCount = t.fed;
    last.arrivalNs.store(arrived.data(), std::memory_order_release);

    const double cpuBefore = cpuSeconds(relay.pid());
    const std::int64_t start = nowNs();
    relay.device().trickle(from, t.fed, perSecond, written.data());
    ClientPool::waitFor([&] {
        for (int i = 0; i < t.clients; ++i) {
            if (!settled(pool.client(i), from + t.fed))
                return false;
        }
        return true;
    }, 10);
    const double elapsed = double(nowNs() - start) / 1e9;
    t.relayCpuPercent = 100 * (cpuSeconds(relay.pid()) - cpuBefore) / elapsed;
    last.arrivalNs.store(nullptr, std::memory_order_release);
    for (int i = 0; i < t.clients; ++i) {
        ClientState& c = pool.client(i);
        t.intact += !c.closed && c.received == from + t.fed && c.errors == 0;
    }
    std::vector<double> us;
    for (std::uint64_t k = 0; k < t.fed; ++k) {
        if (arrived[k] < 0)
            ++t.lost;
        else
            us.push_back(double(arrived[k] - written[k]) / 1e3);
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        t.p50us = us[us.size() / 2];
        t.p99us = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
    return t;
}

Burst measureBurst(Relay& relay, int clients)
{
    Burst b;
    b.clients = clients;
    relay.device().startTrickle(1);
    ClientPool pool(relay.port(), clients, 0, {}, relay.speaksTelnet());
    ClientPool::waitFor([&] { return pool.served() == clients; }, kBurstSeconds);
    relay.device().stopTrickle();
    b.served = pool.served();
    std::int64_t last = pool.startedNs();
    for (int i = 0; i < clients; ++i)
        last = std::max<std::int64_t>(last, pool.client(i).firstByteNs);
    b.seconds = double(last - pool.startedNs()) / 1e9;
    return b;
}

Idle measureIdle(Relay& relay, ClientPool& pool, long rssEmptyKiB, double seconds)
{
    Idle idle;
    idle.clients = pool.wanted();
    idle.served = pool.served();
    idle.rssEmptyKiB = rssEmptyKiB;
    sleepMs(500);
    idle.rssFullKiB = rssKiB(relay.pid());
    const double before = cpuSeconds(relay.pid());
    sleepMs(static_cast<int>(seconds * 1000));
    idle.cpuPercent = 100 * (cpuSeconds(relay.pid()) - before) / seconds;
    return idle;
}

Stall measureStall(Relay& relay, double feedSeconds)
{
    Stall s;
    auto pool = reachAll(relay, 10);
    pool->pause(9);
    const std::int64_t start = nowNs();
    s.fed = relay.device().feedFor(feedSeconds);
    const double fedSeconds = double(nowNs() - start) / 1e9;
    std::uint64_t nine = 0;
    for (int i = 0; i < 9; ++i)
        nine += pool->client(i).received;
    s.nineMBpsEach = double(nine) / 9 / fedSeconds / 1e6;
    s.nineShareOfFeed = s.fed ? double(nine) / 9 / double(s.fed) : 0;
    // The nine get some seconds to finish, then the tenth reads what it was left with.
    ClientPool::waitFor([&] {
        for (int i = 0; i < 9; ++i) {
            if (!settled(pool->client(i), s.fed))
                return false;
        }
        return true;
    }, 3);
    pool->resume(9);
    ClientState& tenth = pool->client(9);
    ClientPool::waitFor([&] { return settled(tenth, s.fed); }, 5);
    s.tenthDropped = tenth.closed;
    s.tenthReceived = tenth.received;
    s.tenthIntact = !tenth.closed && tenth.received == s.fed && tenth.errors == 0;
    // Whole in the end: a relay that holds the stream back for the tenth delivers it now.
    ClientPool::waitFor([&] {
        for (int i = 0; i < 9; ++i) {
            if (!settled(pool->client(i), s.fed))
                return false;
        }
        return true;
    }, 3);
    for (int i = 0; i < 9; ++i) {
        ClientState& c = pool->client(i);
        s.nineIntact += !c.closed && c.received == s.fed && c.errors == 0;
    }
    return s;
}

}  // namespace bench
