// Client pool: non-blocking connects, one epoll per reader thread, memcmp checks per read.
#include "bench/relay/clients.h"
#include "bench/relay/loopback.h"
#include "bench/relay/stream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

namespace {

constexpr std::size_t kReadSize = 256 * 1024;
constexpr int kMaxReaders = 4;

void noteArrivals(ClientState& c, std::uint64_t offset, std::size_t n, std::int64_t t)
{
    std::int64_t* const times = c.arrivalNs.load(std::memory_order_acquire);
    if (!times)
        return;
    for (std::uint64_t k = offset; k < offset + n; ++k) {
        if (k >= c.arrivalFrom && k - c.arrivalFrom < c.arrivalCount)
            times[k - c.arrivalFrom] = t;
    }
}

void take(ClientState& c, const PatternTable& table, const char* data, std::size_t n, std::int64_t t)
{
    std::size_t i = 0;
    if (!c.started) {
        while (i < n && static_cast<unsigned char>(data[i]) == kSyncByte)
            ++i;
        c.started = i < n;
    }
    if (i < n) {
        const std::uint64_t offset = c.received.load(std::memory_order_relaxed);
        if (!table.matches(offset, data + i, n - i))
            c.errors.fetch_add(1, std::memory_order_relaxed);
        noteArrivals(c, offset, n - i, t);
        c.received.store(offset + (n - i), std::memory_order_release);
    }
}

}  // namespace

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct ClientPool::Reader {
    int epoll = -1;
    std::thread thread;
};

ClientPool::ClientPool(unsigned port, int count, int batch, const std::function<void()>& nudge, bool telnet)
    : m_port(port)
{
    const int readers = std::max(1, std::min(kMaxReaders, count / 4));
    for (int r = 0; r < readers; ++r) {
        auto reader = std::make_unique<Reader>();
        reader->epoll = epoll_create1(EPOLL_CLOEXEC);
        m_readers.push_back(std::move(reader));
    }
    for (int i = 0; i < count; ++i) {
        m_clients.push_back(std::make_unique<ClientState>());
        if (telnet)
            m_telnet.push_back(std::make_unique<TelnetSession>());
    }
    for (auto& reader : m_readers)
        reader->thread = std::thread([this, r = reader.get()] { run(*r); });
    m_startedNs = nowNs();
    for (int i = 0; i < count; ++i) {
        connectClient(i);
        m_connected = i + 1;
        // A relay that stops serving new clients ends the set-up with those it has reached.
        if (batch > 0 && ((i + 1) % batch == 0 || i + 1 == count) && !waitBatch(i + 1, nudge))
            break;
    }
}

bool ClientPool::waitBatch(int reached, const std::function<void()>& nudge)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (served() + closedCount() < reached) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (nudge)
            nudge();
        waitFor([&] { return served() + closedCount() >= reached; }, 0.02);
    }
    return true;
}

void ClientPool::connectClient(int i)
{
    client(i).fd = connectLoopback(m_port, Connect::InBackground);
    if (client(i).fd < 0)
        throw std::runtime_error("socket: out of descriptors?");
    resume(i);
}

ClientPool::~ClientPool()
{
    m_stop = true;
    for (auto& reader : m_readers) {
        reader->thread.join();
        close(reader->epoll);
    }
    for (auto& c : m_clients) {
        if (c->fd >= 0)
            close(c->fd);
    }
}

ClientPool::Reader& ClientPool::ownerOf(int i) { return *m_readers[static_cast<std::size_t>(i) % m_readers.size()]; }

void ClientPool::pause(int i) { epoll_ctl(ownerOf(i).epoll, EPOLL_CTL_DEL, client(i).fd, nullptr); }

void ClientPool::resume(int i)
{
    epoll_event e {};
    e.events = EPOLLIN;
    e.data.u32 = static_cast<std::uint32_t>(i);
    epoll_ctl(ownerOf(i).epoll, EPOLL_CTL_ADD, client(i).fd, &e);
}

void ClientPool::run(Reader& reader)
{
    const PatternTable table(kReadSize);
    std::vector<char> buffer(kReadSize);
    epoll_event events[256];
    while (!m_stop) {
        const int n = epoll_wait(reader.epoll, events, 256, 20);
        for (int k = 0; k < n; ++k) {
            const std::uint32_t i = events[k].data.u32;
            ClientState& c = client(static_cast<int>(i));
            const ssize_t got = recv(c.fd, buffer.data(), buffer.size(), 0);
            const ssize_t data = got > 0 && !m_telnet.empty() ? m_telnet[i]->decode(c.fd, buffer.data(), got) : got;
            if (data > 0) {
                const std::int64_t t = nowNs();
                if (c.firstByteNs.load(std::memory_order_relaxed) < 0)
                    c.firstByteNs.store(t, std::memory_order_release);
                take(c, table, buffer.data(), static_cast<std::size_t>(data), t);
                c.lastByteNs.store(t, std::memory_order_release);
            } else if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                epoll_ctl(reader.epoll, EPOLL_CTL_DEL, c.fd, nullptr);
                c.closed = true;
            }
        }
    }
}

int ClientPool::served() const
{
    int n = 0;
    for (const auto& c : m_clients)
        n += c->firstByteNs.load(std::memory_order_acquire) >= 0;
    return n;
}

int ClientPool::closedCount() const
{
    int n = 0;
    for (const auto& c : m_clients)
        n += c->closed.load();
    return n;
}

bool ClientPool::waitFor(const std::function<bool()>& done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace bench
