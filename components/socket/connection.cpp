// The socket control's connection: synchronous connect, sends that wait with the event loop
// still running, reads, and the peer's close.
#include "components/socket/connection.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace tidewire::socketctrl {

namespace {

using Clock = std::chrono::steady_clock;

// The longest single poll while waiting: short enough that the idle hook keeps a window painting.
constexpr int kWaitSliceMs = 10;
constexpr int kLingerSeconds = 3;

// A descriptor that is closed unless it is handed on.
struct PendingFd {
    int fd = -1;
    ~PendingFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

}  // namespace

SktConnection::SktConnection(Events events, IdleHook idle) : m_events(std::move(events)), m_idle(std::move(idle)) {}

SktConnection::~SktConnection() = default;

void SktConnection::Socket::OnReceive(int)
{
    if (m_owner.m_events.received)
        m_owner.m_events.received();
}

void SktConnection::Socket::OnClose(int)
{
    SktConnection& owner = m_owner;  // the handler below may end the connection's owner
    owner.close();
    if (owner.m_events.closed)
        owner.m_events.closed();
}

ConnectFailure SktConnection::connect(std::uint32_t addressHostOrder, std::uint16_t port,
                                      std::chrono::milliseconds timeout)
{
    if (connected())
        return ConnectFailure::None;
    PendingFd socket {::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0)
        return fail(ConnectFailure::NoSocket, errno);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(socket.fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return fail(ConnectFailure::Bind, errno);
    const linger lingerOn {1, kLingerSeconds};
    if (setsockopt(socket.fd, SOL_SOCKET, SO_LINGER, &lingerOn, sizeof lingerOn) != 0)
        return fail(ConnectFailure::Setup, errno);

    sockaddr_in remote {};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = htonl(addressHostOrder);
    remote.sin_port = htons(port);
    int rc;
    do {
        rc = ::connect(socket.fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno != EINPROGRESS)
            return fail(ConnectFailure::Connect, errno);
        if (!waitWritable(socket.fd, Clock::now() + timeout, socket.fd))
            return fail(ConnectFailure::Connect, ETIMEDOUT);
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error != 0)
            return fail(ConnectFailure::Connect, error);
    }
    if (!m_socket.Attach(socket.fd, FD_READ | FD_CLOSE))
        return fail(ConnectFailure::Setup, EINVAL);
    socket.release();
    return ConnectFailure::None;
}

ConnectFailure SktConnection::fail(ConnectFailure failure, int error)
{
    m_connectError = error;
    return failure;
}

void SktConnection::close()
{
    m_socket.Close();
}

long SktConnection::waiting()
{
    DWORD count = 0;
    return m_socket.IOCtl(static_cast<long>(FIONREAD), &count) ? static_cast<long>(count) : -1;
}

long SktConnection::receive(void* data, long length)
{
    if (length <= 0)
        return 0;
    const int n = m_socket.Receive(data, static_cast<int>(length));
    return n > 0 ? n : 0;
}

bool SktConnection::send(const void* data, long length, std::chrono::milliseconds timeout)
{
    const auto* next = static_cast<const char*>(data);
    long left = length;
    while (left > 0) {
        const int n = m_socket.Send(next, static_cast<int>(left));
        if (n > 0) {
            next += n;
            left -= n;
            continue;
        }
        if (n == SOCKET_ERROR && CAsyncSocket::GetLastError() != WSAEWOULDBLOCK)
            return false;
        // The deadline counts from the last progress: a slow reader is waited for, a stopped one is not.
        if (!waitWritable(m_socket.m_hSocket, Clock::now() + timeout))
            return false;
    }
    return true;
}

bool SktConnection::waitWritable(int fd, Clock::time_point deadline, int pendingFd)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd ready {fd, POLLOUT, 0};
        const int rc = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, kWaitSliceMs)));
        if (rc > 0)
            return (ready.revents & POLLNVAL) == 0;  // an error or hang-up shows in the next call
        if (rc < 0 && errno != EINTR)
            return false;
        if (m_idle)
            m_idle();
        if (fd != pendingFd && m_socket.m_hSocket != fd)
            return false;  // closed from within the idle hook
    }
}

}  // namespace tidewire::socketctrl
