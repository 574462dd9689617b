// The flooding loopback server.
#include "tests/client/floodingserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tidewire::test {

FloodingServer::FloodingServer(std::string block, bool endless, std::uint16_t port)
    : m_block(std::move(block)), m_endless(endless)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(port == 0 ? INADDR_LOOPBACK : INADDR_ANY);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(m_listener, 1) == 0
        && ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
    m_writer = std::thread([this] { flood(); });
}

FloodingServer::~FloodingServer()
{
    ::shutdown(m_listener, SHUT_RDWR);  // an accept still waiting returns
    m_writer.join();
    ::close(m_listener);
}

bool FloodingServer::waitSent(std::size_t bytes, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_progress.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_sent >= bytes || m_ended; });
    return m_sent >= bytes;
}

void FloodingServer::flood()
{
    const int connection = ::accept(m_listener, nullptr, nullptr);
    bool open = connection >= 0;
    while (open) {
        for (std::size_t done = 0; open && done < m_block.size();) {
            const ssize_t n = ::send(connection, m_block.data() + done, m_block.size() - done, MSG_NOSIGNAL);
            open = n > 0;  // otherwise the client is gone
            if (open) {
                done += static_cast<std::size_t>(n);
                const std::lock_guard<std::mutex> lock(m_lock);
                m_sent += static_cast<std::size_t>(n);
                m_progress.notify_all();
            }
        }
        open = open && m_endless;
    }
    if (connection >= 0)
        ::close(connection);
    const std::lock_guard<std::mutex> lock(m_lock);
    m_ended = true;
    m_progress.notify_all();
}

}  // namespace tidewire::test
