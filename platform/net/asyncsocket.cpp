// CAsyncSocket over non-blocking BSD sockets: one QSocketNotifier per direction, switched on only
// while its notification can be owed, so an idle socket costs the event loop nothing.
#include "platform/net/asyncsocket.h"

#include "platform/net/resolver.h"

#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using tidewire::net::setLastSocketError;
using tidewire::net::wsaErrorFromErrno;

namespace {

// How long a listening socket rests after a notification in which no connection could be taken.
constexpr int kAcceptRestMs = 100;

// Fills `out` with host:port; nullptr or "" is every interface. Returns 0 or a socket error code.
int socketAddress(const char* host, UINT port, sockaddr_in& out)
{
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<uint16_t>(port));
    if (port > 0xFFFF)
        return WSAEINVAL;
    if (!host || !*host) {
        out.sin_addr.s_addr = htonl(INADDR_ANY);
        return 0;
    }
    return tidewire::net::resolveIPv4(host, out.sin_addr);
}

BOOL nameOf(SOCKET fd, bool peer, std::string& address, UINT& port)
{
    sockaddr_storage a {};
    socklen_t len = sizeof a;
    const int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len)
                        : getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    if (rc != 0) {
        setLastSocketError(fd == INVALID_SOCKET ? WSAENOTSOCK : wsaErrorFromErrno(errno));
        return FALSE;
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET6) {
        // An IPv4 peer of a socket that takes both families is named as IPv4 ("::ffff:a.b.c.d").
        const auto& six = reinterpret_cast<const sockaddr_in6&>(a);
        if (IN6_IS_ADDR_V4MAPPED(&six.sin6_addr))
            inet_ntop(AF_INET, six.sin6_addr.s6_addr + 12, text, sizeof text);
        else
            inet_ntop(AF_INET6, &six.sin6_addr, text, sizeof text);
        port = ntohs(six.sin6_port);
    } else {
        const auto& four = reinterpret_cast<const sockaddr_in&>(a);
        inet_ntop(AF_INET, &four.sin_addr, text, sizeof text);
        port = ntohs(four.sin_port);
    }
    address = text;
    return TRUE;
}

// Binds `fd` to host:port; 0 or a socket error code.
int bindTo(SOCKET fd, const char* host, UINT port)
{
    int family = AF_INET;
    socklen_t familySize = sizeof family;
    getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &family, &familySize);
    if (family == AF_INET6) {
        sockaddr_in6 any {};
        any.sin6_family = AF_INET6;
        any.sin6_port = htons(static_cast<uint16_t>(port));
        if (port > 0xFFFF || (host && *host))
            return WSAEINVAL;
        return ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 ? 0 : wsaErrorFromErrno(errno);
    }
    sockaddr_in local {};
    if (const int code = socketAddress(host, port, local); code != 0)
        return code;
    return ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 ? 0 : wsaErrorFromErrno(errno);
}

bool alive(const std::weak_ptr<int>& life) { return !life.expired(); }

}  // namespace

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket() { release(); }

BOOL CAsyncSocket::fail(int code)
{
    setLastSocketError(code);
    return FALSE;
}

int CAsyncSocket::GetLastError() { return tidewire::net::lastSocketError(); }

BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, long lEvent, const char* lpszSocketAddress,
                          int nAddressFamily)
{
    if (m_hSocket != INVALID_SOCKET || (nAddressFamily != AF_INET && nAddressFamily != AF_INET6))
        return fail(WSAEINVAL);
    const SOCKET fd = ::socket(nAddressFamily, nSocketType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(wsaErrorFromErrno(errno));
    if (nSocketType == SOCK_STREAM) {
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    // Port 0 on every interface is what connect and listen pick by themselves.
    if (nSocketPort != 0 || (lpszSocketAddress && *lpszSocketAddress)) {
        if (const int code = bindTo(fd, lpszSocketAddress, nSocketPort); code != 0) {
            ::close(fd);
            return fail(code);
        }
    }
    adopt(fd, lEvent, nSocketType == SOCK_STREAM ? State::Unconnected : State::Connected);
    return TRUE;
}

BOOL CAsyncSocket::Bind(UINT nSocketPort, const char* lpszSocketAddress)
{
    if (m_hSocket == INVALID_SOCKET)
        return fail(WSAENOTSOCK);
    const int code = bindTo(m_hSocket, lpszSocketAddress, nSocketPort);
    return code == 0 ? TRUE : fail(code);
}

BOOL CAsyncSocket::Attach(SOCKET hSocket, long lEvent)
{
    if (m_hSocket != INVALID_SOCKET || hSocket < 0)
        return fail(WSAEINVAL);
    if (fcntl(hSocket, F_SETFL, fcntl(hSocket, F_GETFL) | O_NONBLOCK) != 0)
        return fail(wsaErrorFromErrno(errno));
    int listening = 0;
    socklen_t len = sizeof listening;
    getsockopt(hSocket, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len);
    sockaddr_in peer {};
    socklen_t peerLen = sizeof peer;
    const bool connected = getpeername(hSocket, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0;
    adopt(hSocket, lEvent, listening ? State::Listening : connected ? State::Connected : State::Unconnected);
    return TRUE;
}

SOCKET CAsyncSocket::Detach()
{
    const SOCKET fd = m_hSocket;
    m_hSocket = INVALID_SOCKET;  // release() then leaves the descriptor open
    release();
    return fd;
}

void CAsyncSocket::adopt(SOCKET fd, long events, State state)
{
    m_hSocket = fd;
    m_events = events;
    m_state = state;
    m_writeWanted = state == State::Connected;  // the first OnSend of a connected socket
    updateNotifiers();
}

void CAsyncSocket::release()
{
    m_readNotifier.reset();
    m_writeNotifier.reset();
    m_urgentNotifier.reset();
    if (m_hSocket != INVALID_SOCKET)
        ::close(m_hSocket);
    m_hSocket = INVALID_SOCKET;
    m_state = State::Empty;
    m_events = 0;
    m_writeWanted = m_readResting = m_urgentResting = m_acceptResting = false;
    ++m_generation;
}

void CAsyncSocket::Close() { release(); }

BOOL CAsyncSocket::Listen(int nConnectionBacklog)
{
    if (m_hSocket == INVALID_SOCKET)
        return fail(WSAENOTSOCK);
    if (m_state != State::Unconnected && m_state != State::Listening)
        return fail(WSAEISCONN);
    if (::listen(m_hSocket, nConnectionBacklog) != 0)
        return fail(wsaErrorFromErrno(errno));
    m_state = State::Listening;
    updateNotifiers();
    return TRUE;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, int* lpSockAddrLen)
{
    if (m_hSocket == INVALID_SOCKET)
        return fail(WSAENOTSOCK);
    if (rConnectedSocket.m_hSocket != INVALID_SOCKET || &rConnectedSocket == this)
        return fail(WSAEINVAL);
    sockaddr_storage peer {};
    socklen_t peerLen = sizeof peer;
    SOCKET fd;
    do {
        fd = accept4(m_hSocket, reinterpret_cast<sockaddr*>(&peer), &peerLen, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail(wsaErrorFromErrno(errno));
    if (lpSockAddr && lpSockAddrLen && *lpSockAddrLen > 0) {
        std::memcpy(lpSockAddr, &peer, std::min<std::size_t>(static_cast<std::size_t>(*lpSockAddrLen), peerLen));
        *lpSockAddrLen = static_cast<int>(peerLen);
    }
    ++m_accepts;
    rConnectedSocket.adopt(fd, m_events, State::Connected);
    return TRUE;
}

BOOL CAsyncSocket::Connect(const char* lpszHostAddress, UINT nHostPort)
{
    if (!lpszHostAddress || !*lpszHostAddress)
        return fail(WSAEDESTADDRREQ);
    sockaddr_in remote {};
    if (const int code = socketAddress(lpszHostAddress, nHostPort, remote); code != 0)
        return fail(code);
    return Connect(reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
}

BOOL CAsyncSocket::Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen)
{
    if (m_hSocket == INVALID_SOCKET)
        return fail(WSAENOTSOCK);
    if (m_state != State::Unconnected)
        return fail(m_state == State::Connecting ? WSAEALREADY : WSAEISCONN);
    if (!lpSockAddr || nSockAddrLen <= 0)
        return fail(WSAEFAULT);
    int rc;
    do {
        rc = ::connect(m_hSocket, lpSockAddr, static_cast<socklen_t>(nSockAddrLen));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno != EINPROGRESS)
        return fail(wsaErrorFromErrno(errno));
    // Even a connection made at once is reported through OnConnect, from the event loop.
    m_state = State::Connecting;
    updateNotifiers();
    return rc == 0 ? TRUE : fail(WSAEWOULDBLOCK);
}

BOOL CAsyncSocket::WaitWritable(int timeoutMs)
{
    if (m_hSocket == INVALID_SOCKET)
        return fail(WSAENOTSOCK);
    pollfd ready {m_hSocket, POLLOUT, 0};
    const int rc = ::poll(&ready, 1, std::max(timeoutMs, 0));
    if (rc < 0)
        return fail(errno == EINTR ? WSAETIMEDOUT : wsaErrorFromErrno(errno));
    if (rc == 0)
        return fail(WSAETIMEDOUT);
    return (ready.revents & POLLNVAL) ? fail(WSAENOTSOCK) : TRUE;
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    if (m_hSocket == INVALID_SOCKET)
        return fail(WSAENOTSOCK), SOCKET_ERROR;
    if (nBufLen < 0 || (!lpBuf && nBufLen > 0))
        return fail(WSAEFAULT), SOCKET_ERROR;
    ssize_t n;
    do {
        n = ::send(m_hSocket, lpBuf, static_cast<std::size_t>(nBufLen), nFlags | MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n >= 0)
        return static_cast<int>(n);
    const int code = wsaErrorFromErrno(errno);
    setLastSocketError(code);
    if (code == WSAEWOULDBLOCK && !m_writeWanted) {
        m_writeWanted = true;
        updateNotifiers();
    }
    return SOCKET_ERROR;
}

int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    if (m_hSocket == INVALID_SOCKET)
        return fail(WSAENOTSOCK), SOCKET_ERROR;
    if (nBufLen < 0 || (!lpBuf && nBufLen > 0))
        return fail(WSAEFAULT), SOCKET_ERROR;
    bool& resting = (nFlags & MSG_OOB) ? m_urgentResting : m_readResting;
    ++((nFlags & MSG_OOB) ? m_urgentReceives : m_receives);
    if (resting) {
        resting = false;
        updateNotifiers();
    }
    ssize_t n;
    do {
        n = ::recv(m_hSocket, lpBuf, static_cast<std::size_t>(nBufLen), nFlags | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n >= 0)
        return static_cast<int>(n);
    setLastSocketError(wsaErrorFromErrno(errno));
    return SOCKET_ERROR;
}

BOOL CAsyncSocket::ShutDown(int nHow)
{
    if (m_hSocket == INVALID_SOCKET)
        return fail(WSAENOTSOCK);
    return ::shutdown(m_hSocket, nHow) == 0 ? TRUE : fail(wsaErrorFromErrno(errno));
}

BOOL CAsyncSocket::GetPeerName(std::string& rPeerAddress, UINT& rPeerPort) const
{
    return nameOf(m_hSocket, true, rPeerAddress, rPeerPort);
}

BOOL CAsyncSocket::GetPeerName(QString& rPeerAddress, UINT& rPeerPort) const
{
    std::string address;
    if (!GetPeerName(address, rPeerPort))
        return FALSE;
    rPeerAddress = QString::fromLatin1(address);
    return TRUE;
}

BOOL CAsyncSocket::GetSockName(std::string& rSocketAddress, UINT& rSocketPort) const
{
    return nameOf(m_hSocket, false, rSocketAddress, rSocketPort);
}

BOOL CAsyncSocket::GetSockName(QString& rSocketAddress, UINT& rSocketPort) const
{
    std::string address;
    if (!GetSockName(address, rSocketPort))
        return FALSE;
    rSocketAddress = QString::fromLatin1(address);
    return TRUE;
}

BOOL CAsyncSocket::AsyncSelect(long lEvent)
{
    if (m_hSocket == INVALID_SOCKET)
        return fail(WSAENOTSOCK);
    m_events = lEvent;
    updateNotifiers();
    return TRUE;
}

BOOL CAsyncSocket::SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen, int nLevel)
{
    if (m_hSocket == INVALID_SOCKET)
        return fail(WSAENOTSOCK);
    if (nOptionLen < 0)
        return fail(WSAEFAULT);
    return setsockopt(m_hSocket, nLevel, nOptionName, lpOptionValue, static_cast<socklen_t>(nOptionLen)) == 0
        ? TRUE : fail(wsaErrorFromErrno(errno));
}

BOOL CAsyncSocket::GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel)
{
    if (m_hSocket == INVALID_SOCKET)
        return fail(WSAENOTSOCK);
    if (!lpOptionLen || *lpOptionLen < 0)
        return fail(WSAEFAULT);
    socklen_t len = static_cast<socklen_t>(*lpOptionLen);
    if (getsockopt(m_hSocket, nLevel, nOptionName, lpOptionValue, &len) != 0)
        return fail(wsaErrorFromErrno(errno));
    *lpOptionLen = static_cast<int>(len);
    return TRUE;
}

BOOL CAsyncSocket::IOCtl(long lCommand, DWORD* lpArgument)
{
    if (m_hSocket == INVALID_SOCKET)
        return fail(WSAENOTSOCK);
    if (!lpArgument)
        return fail(WSAEFAULT);
    if (lCommand == static_cast<long>(FIONREAD)) {
        int waiting = 0;
        if (ioctl(m_hSocket, FIONREAD, &waiting) != 0)
            return fail(wsaErrorFromErrno(errno));
        *lpArgument = static_cast<DWORD>(waiting);
        return TRUE;
    }
    // Notifications need a non-blocking socket, so only that mode can be asked for.
    if (lCommand == static_cast<long>(FIONBIO))
        return *lpArgument != 0 ? TRUE : fail(WSAEINVAL);
    return fail(WSAEINVAL);
}

void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}

void CAsyncSocket::updateNotifiers()
{
    const bool open = m_hSocket != INVALID_SOCKET;
    const bool connected = m_state == State::Connected;
    const bool read = open
        && ((m_state == State::Listening && (m_events & FD_ACCEPT) && !m_acceptResting)
            || (connected && (m_events & (FD_READ | FD_CLOSE)) && !m_readResting));
    const bool write = open
        && (m_state == State::Connecting
            || (m_writeWanted && (m_events & FD_WRITE) && (connected || m_state == State::Ended)));
    const bool urgent = open && connected && (m_events & FD_OOB) && !m_urgentResting;
    watch(m_readNotifier, QSocketNotifier::Read, read);
    watch(m_writeNotifier, QSocketNotifier::Write, write);
    watch(m_urgentNotifier, QSocketNotifier::Exception, urgent);
}

void CAsyncSocket::watch(std::unique_ptr<QSocketNotifier>& notifier, int type, bool wanted)
{
    if (notifier) {
        if (notifier->isEnabled() != wanted)
            notifier->setEnabled(wanted);
        return;
    }
    if (!wanted)
        return;
    const auto kind = static_cast<QSocketNotifier::Type>(type);
    notifier = std::make_unique<QSocketNotifier>(m_hSocket, kind);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this, kind] {
        if (kind == QSocketNotifier::Read)
            readable();
        else if (kind == QSocketNotifier::Write)
            writable();
        else
            urgent();
    });
}

void CAsyncSocket::readable()
{
    if (m_state == State::Listening) {
        acceptReady();
        return;
    }
    if (m_state != State::Connected)
        return;
    char probe;
    const ssize_t n = ::recv(m_hSocket, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        endOfStream(n == 0 ? 0 : wsaErrorFromErrno(errno));
        return;
    }
    if (n < 0)
        return;
    const std::weak_ptr<int> life = m_life;
    const unsigned generation = m_generation;
    const unsigned receives = m_receives;
    if (m_events & FD_READ)
        OnReceive(0);
    if (!alive(life) || m_generation != generation)
        return;
    if (m_receives == receives) {
        m_readResting = true;
        updateNotifiers();
    }
}

void CAsyncSocket::acceptReady()
{
    const std::weak_ptr<int> life = m_life;
    const unsigned generation = m_generation;
    const unsigned accepts = m_accepts;
    OnAccept(0);
    if (!alive(life) || m_generation != generation || m_accepts != accepts)
        return;
    pollfd pending {m_hSocket, POLLIN, 0};
    if (poll(&pending, 1, 0) <= 0)
        return;
    // Nothing was taken and connections still wait: rest instead of being woken again at once.
    m_acceptResting = true;
    updateNotifiers();
    QTimer::singleShot(kAcceptRestMs, m_readNotifier.get(), [this] {
        m_acceptResting = false;
        updateNotifiers();
    });
}

void CAsyncSocket::endOfStream(int code)
{
    m_state = State::Ended;
    updateNotifiers();
    if (m_events & FD_CLOSE)
        OnClose(code);
}

void CAsyncSocket::writable()
{
    if (m_state == State::Connecting) {
        connectDone();
        return;
    }
    m_writeWanted = false;
    updateNotifiers();
    if (m_events & FD_WRITE)
        OnSend(0);
}

void CAsyncSocket::connectDone()
{
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        err = errno;
    m_state = err == 0 ? State::Connected : State::Ended;
    m_writeWanted = err == 0;  // OnSend follows a connection that was made
    updateNotifiers();
    if (m_events & FD_CONNECT)
        OnConnect(wsaErrorFromErrno(err));
}

void CAsyncSocket::urgent()
{
    if (m_state != State::Connected)
        return;
    const std::weak_ptr<int> life = m_life;
    const unsigned generation = m_generation;
    const unsigned receives = m_urgentReceives;
    OnOutOfBandData(0);
    if (!alive(life) || m_generation != generation)
        return;
    if (m_urgentReceives == receives) {
        m_urgentResting = true;
        updateNotifiers();
    }
}
