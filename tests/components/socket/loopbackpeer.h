// A plain blocking TCP peer on 127.0.0.1 for the socket control's tests: it listens, accepts one
// connection, reads and writes it, and can stop reading or close. Waits are bounded by poll.
#pragma once

#include <cstdint>
#include <string>

namespace tidewire::test {

class LoopbackPeer {
public:
    LoopbackPeer();  // listening on 127.0.0.1 at a free port
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t port() const { return m_port; }
    // Accepts the pending connection; false when none came within the bound.
    bool accept();
    // The connection's remote port: the control's local port.
    std::uint16_t remotePort() const;
    int connectionFd() const { return m_connection; }

    void write(const std::string& bytes) const;
    // Reads until `count` bytes came or the connection ended (or the bound passed).
    std::string read(std::size_t count) const;
    // True when the control closed its side (end of stream after any unread bytes).
    bool sawEndOfStream() const;
    void closeConnection();

private:
    int m_listener = -1;
    int m_connection = -1;
    std::uint16_t m_port = 0;
};

// A loopback port held bound but never listening, so a connect to it is refused.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

}  // namespace tidewire::test
