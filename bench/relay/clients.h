// Benchmark clients: N TCP connections to a relay, read by a few epoll threads, every byte
// checked against the stream (sync bytes, then the pattern from offset 0).
#pragma once

#include "bench/relay/telnetclients.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace bench {

std::int64_t nowNs();

struct ClientState {
    std::atomic<int> fd {-1};
    bool started = false;                   // owner thread only: the pattern has begun
    std::atomic<std::uint64_t> received {0};  // pattern bytes, all checked
    std::atomic<std::uint64_t> errors {0};    // reads that did not match the pattern
    std::atomic<std::int64_t> firstByteNs {-1};
    std::atomic<std::int64_t> lastByteNs {0};
    std::atomic<bool> closed {false};        // the relay closed or reset the connection
    // When set: the arrival time of each pattern byte from arrivalFrom on, for arrivalCount bytes.
    std::atomic<std::int64_t*> arrivalNs {nullptr};
    std::uint64_t arrivalFrom = 0;
    std::uint64_t arrivalCount = 0;
};

class ClientPool {
public:
    // Connects `count` clients to 127.0.0.1:port and reads them: all at once when batch is 0,
    // otherwise `batch` at a time, each batch served (a first byte came) before the next, with
    // `nudge` (which makes the device send a byte) called every few milliseconds meanwhile.
    // With `telnet` each connection's bytes are decoded as telnet first (TelnetSession).
    ClientPool(unsigned port, int count, int batch = 0, const std::function<void()>& nudge = {}, bool telnet = false);
    ~ClientPool();
    ClientPool(const ClientPool&) = delete;
    ClientPool& operator=(const ClientPool&) = delete;

    int size() const { return m_connected; }   // clients connected (a set-up may end early)
    int wanted() const { return static_cast<int>(m_clients.size()); }
    ClientState& client(int i) { return *m_clients[static_cast<std::size_t>(i)]; }
    std::int64_t startedNs() const { return m_startedNs; }

    int served() const;   // clients that received a first byte
    int closedCount() const;
    // Stops or resumes reading client i (a stalled reader).
    void pause(int i);
    void resume(int i);

    // Polls `done` every millisecond until it holds or `seconds` pass.
    static bool waitFor(const std::function<bool()>& done, double seconds);

private:
    struct Reader;
    void run(Reader& reader);
    Reader& ownerOf(int i);
    void connectClient(int i);
    bool waitBatch(int reached, const std::function<void()>& nudge);

    std::vector<std::unique_ptr<ClientState>> m_clients;
    std::vector<std::unique_ptr<Reader>> m_readers;
    std::vector<std::unique_ptr<TelnetSession>> m_telnet;  // one per client, or none
    std::atomic<bool> m_stop {false};
    std::int64_t m_startedNs = 0;
    unsigned m_port;
    int m_connected = 0;
};

}  // namespace bench
