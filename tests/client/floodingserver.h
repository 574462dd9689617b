// A foreign server for the client's tests: a loopback listener whose one connection gets a block
// of bytes written as fast as the socket takes them, once or over and over until the client goes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace tidewire::test {

class FloodingServer {
public:
    // Listens on `port` (0: a free one) of 127.0.0.1, or of every address for a fixed port.
    FloodingServer(std::string block, bool endless, std::uint16_t port = 0);
    ~FloodingServer();
    FloodingServer(const FloodingServer&) = delete;
    FloodingServer& operator=(const FloodingServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // Waits until `bytes` have gone out; false when the connection ended first or `timeoutMs` passed.
    bool waitSent(std::size_t bytes, int timeoutMs);

private:
    void flood();

    std::string m_block;
    bool m_endless;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::mutex m_lock;  // guards m_sent and m_ended
    std::condition_variable m_progress;
    std::size_t m_sent = 0;
    bool m_ended = false;
    std::thread m_writer;
};

}  // namespace tidewire::test
