// The socket control's connection: synchronous connect, sends that wait with the event loop
// still running, reads, and the peer's close.
#include "components/socket/connection.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <utility>

namespace tidewire::socketctrl {

namespace {

using Clock = std::chrono::steady_clock;

// The longest single poll while waiting: short enough that the idle hook keeps a window painting.
constexpr int kWaitSliceMs = 10;
constexpr int kLingerSeconds = 3;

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

ConnectFailure SktConnection::connect(const net::SocketAddress& remote, std::chrono::milliseconds timeout)
{
    if (connected())
        return ConnectFailure::None;
    if (m_connecting)
        return fail(ConnectFailure::Connect, EALREADY);  // called again from the wait's idle hook
    if (!m_socket.Create(0, SOCK_STREAM, FD_READ | FD_CLOSE, nullptr, remote.family()))
        return fail(ConnectFailure::NoSocket, errno);
    const ConnectFailure failure = connectCreated(remote, timeout);
    if (failure != ConnectFailure::None)
        m_socket.Close();
    return failure;
}

// The reason kept for a failed call of the platform's socket is errno, as its system call left it.
ConnectFailure SktConnection::connectCreated(const net::SocketAddress& remote, std::chrono::milliseconds timeout)
{
    if (!m_socket.Bind(0))
        return fail(ConnectFailure::Bind, errno);
    const linger lingerOn {1, kLingerSeconds};
    if (!m_socket.SetSockOpt(SO_LINGER, &lingerOn, sizeof lingerOn))
        return fail(ConnectFailure::Setup, errno);
    if (!m_socket.Connect(remote.get(), static_cast<int>(remote.size))) {
        if (CAsyncSocket::GetLastError() != WSAEWOULDBLOCK)
            return fail(ConnectFailure::Connect, errno);
        m_connecting = true;
        const bool ended = waitWritable(Clock::now() + timeout);
        m_connecting = false;
        if (!ended)
            return fail(ConnectFailure::Connect, ETIMEDOUT);
        int error = 0;
        int length = sizeof error;
        if (!m_socket.GetSockOpt(SO_ERROR, &error, &length))
            error = errno;
        if (error != 0)
            return fail(ConnectFailure::Connect, error);
    }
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
        if (!waitWritable(Clock::now() + timeout))
            return false;
    }
    return true;
}

bool SktConnection::waitWritable(Clock::time_point deadline)
{
    const SOCKET socket = m_socket.m_hSocket;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        if (m_socket.WaitWritable(static_cast<int>(std::min<long long>(left, kWaitSliceMs))))
            return true;  // an error or hang-up shows in the next call
        if (CAsyncSocket::GetLastError() != WSAETIMEDOUT)
            return false;
        if (m_idle)
            m_idle();
        if (m_socket.m_hSocket != socket)
            return false;  // closed from within the idle hook
    }
}

}  // namespace tidewire::socketctrl
