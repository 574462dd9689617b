// The loopback peer: blocking sockets with poll-bounded waits.
#include "tests/components/socket/loopbackpeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tidewire::test {

namespace {

// Only a last-resort bound: every wait ends as soon as its event comes.
constexpr int kBoundMs = 30000;

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

std::uint16_t localPort(int fd)
{
    sockaddr_in address {};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

bool readable(int fd)
{
    pollfd ready {fd, POLLIN, 0};
    return ::poll(&ready, 1, kBoundMs) > 0;
}

}  // namespace

LoopbackPeer::LoopbackPeer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(0);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 5) != 0)
        throw std::runtime_error("loopback listener");
    m_port = localPort(m_listener);
}

LoopbackPeer::~LoopbackPeer()
{
    closeConnection();
    ::close(m_listener);
}

bool LoopbackPeer::accept()
{
    if (!readable(m_listener))
        return false;
    m_connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    return m_connection >= 0;
}

std::uint16_t LoopbackPeer::remotePort() const
{
    sockaddr_in address {};
    socklen_t length = sizeof address;
    getpeername(m_connection, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

void LoopbackPeer::write(const std::string& bytes) const
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(m_connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("loopback peer write");
        done += static_cast<std::size_t>(n);
    }
}

std::string LoopbackPeer::read(std::size_t count) const
{
    std::string bytes;
    char chunk[65536];
    while (bytes.size() < count && readable(m_connection)) {
        const ssize_t n = ::recv(m_connection, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

bool LoopbackPeer::sawEndOfStream() const
{
    char byte;
    return readable(m_connection) && ::recv(m_connection, &byte, 1, 0) == 0;
}

void LoopbackPeer::closeConnection()
{
    if (m_connection >= 0)
        ::close(m_connection);
    m_connection = -1;
}

RefusingPort::RefusingPort()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(0);
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("refusing port");
    m_port = localPort(m_fd);
}

RefusingPort::~RefusingPort() { ::close(m_fd); }

}  // namespace tidewire::test
