// Asynchronous sockets in the shape the programs are written for: non-blocking BSD sockets whose
// readiness arrives on the creating thread's Qt event loop as virtual On... notifications.
//
// Principles of operation
// - Every socket is non-blocking. Calls that cannot complete at once fail with SOCKET_ERROR (or
//   FALSE) and GetLastError() == WSAEWOULDBLOCK; the matching notification follows. Only
//   WaitWritable blocks, bounded, for a caller that must wait inside a call. A call that failed
//   in a system call leaves errno as that call set it, for a message with the system's reason.
// - OnAccept: a connection is pending on a listening socket. If a notification accepts nothing
//   while connections stay pending (EMFILE and the like), the socket rests 100 ms before the
//   next one, so a failing accept never spins the event loop.
// - OnReceive: data is waiting. OnClose: the peer has closed (after its data has been taken) or
//   reset the connection; reported once. A read notification whose handler calls no Receive is
//   not repeated until the next Receive, so an unread socket costs nothing.
// - OnSend: once after a connection is made or accepted, and once after a Send that failed with
//   WSAEWOULDBLOCK as soon as sending is possible again. Write readiness is watched only then.
// - OnConnect: a Connect has completed, with 0 or the failure's code.
// - OnOutOfBandData: urgent data is waiting (read it with Receive(..., MSG_OOB)).
// - A handler may destroy or close its own socket; nothing touches the object afterwards.
// - Sends never raise SIGPIPE. Stream sockets set SO_REUSEADDR before they bind, so a restarted
//   listener binds while connections it accepted earlier live on; a second listener on a port
//   that is being listened on still fails (WSAEADDRINUSE).
// - Addresses are IPv4, names resolved by resolveIPv4 (resolver.h); a socket created for IPv6
//   connects to a SocketAddress and binds to all interfaces only. Each socket belongs to the
//   thread that created it.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/net/socketerrors.h"

#include <memory>
#include <string>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

class QString;
class QSocketNotifier;

using SOCKET = int;
using SOCKADDR = sockaddr;
using SOCKADDR_IN = sockaddr_in;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

// Notification mask bits (AsyncSelect, Create).
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;
constexpr long FD_ALL_EVENTS = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

class CAsyncSocket {
public:
    enum { receives = 0, sends = 1, both = 2 };  // ShutDown

    CAsyncSocket();
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    SOCKET m_hSocket = INVALID_SOCKET;
    operator SOCKET() const { return m_hSocket; }

    // Makes the socket and binds it to the port (0: any) and address (nullptr: all interfaces).
    // An IPv6 socket (nAddressFamily AF_INET6) binds to a port on all interfaces only.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, long lEvent = FD_ALL_EVENTS,
                const char* lpszSocketAddress = nullptr, int nAddressFamily = AF_INET);
    // Binds the socket to the port (0: any) and address (nullptr or "": all interfaces of the
    // socket's family).
    BOOL Bind(UINT nSocketPort, const char* lpszSocketAddress = nullptr);
    // Takes over an open descriptor (made non-blocking) and watches lEvent on it.
    BOOL Attach(SOCKET hSocket, long lEvent = FD_ALL_EVENTS);
    // Gives the descriptor back without closing it; the object is then empty.
    SOCKET Detach();

    BOOL Listen(int nConnectionBacklog = 5);
    // Accepts one pending connection into rConnectedSocket (which must be empty); the new socket
    // watches the same notifications as this one.
    virtual BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = nullptr,
                        int* lpSockAddrLen = nullptr);
    // Starts connecting to a dotted address or host name; FALSE with WSAEWOULDBLOCK while in
    // progress, then OnConnect.
    BOOL Connect(const char* lpszHostAddress, UINT nHostPort);
    BOOL Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    // Blocks up to timeoutMs until the socket can be written: a pending connect has ended (either
    // way; SO_ERROR tells) or a full send buffer has room. FALSE with WSAETIMEDOUT when it cannot
    // yet, or with the error's code. For a caller that must wait inside a call (a synchronous
    // connect); the notifications are not affected.
    BOOL WaitWritable(int timeoutMs);

    virtual int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    virtual int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    virtual void Close();
    BOOL ShutDown(int nHow = sends);

    BOOL GetPeerName(std::string& rPeerAddress, UINT& rPeerPort) const;
    BOOL GetPeerName(QString& rPeerAddress, UINT& rPeerPort) const;
    BOOL GetSockName(std::string& rSocketAddress, UINT& rSocketPort) const;
    BOOL GetSockName(QString& rSocketAddress, UINT& rSocketPort) const;

    BOOL AsyncSelect(long lEvent = FD_ALL_EVENTS);
    BOOL SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen, int nLevel = SOL_SOCKET);
    BOOL GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel = SOL_SOCKET);
    // FIONREAD (bytes waiting) and FIONBIO (only non-blocking is allowed).
    BOOL IOCtl(long lCommand, DWORD* lpArgument);

    // The calling thread's last socket error (WSAE... codes).
    static int GetLastError();

    virtual void OnReceive(int nErrorCode);
    virtual void OnSend(int nErrorCode);
    virtual void OnOutOfBandData(int nErrorCode);
    virtual void OnAccept(int nErrorCode);
    virtual void OnConnect(int nErrorCode);
    virtual void OnClose(int nErrorCode);

private:
    enum class State { Empty, Unconnected, Listening, Connecting, Connected, Ended };

    void adopt(SOCKET fd, long events, State state);
    void release();
    BOOL fail(int code);
    void updateNotifiers();
    void watch(std::unique_ptr<QSocketNotifier>& notifier, int type, bool wanted);

    void readable();
    void writable();
    void urgent();
    void acceptReady();
    void connectDone();
    void endOfStream(int code);

    long m_events = 0;
    State m_state = State::Empty;
    bool m_writeWanted = false;        // OnSend owed once sending is possible
    bool m_readResting = false;        // a read notification went unanswered by Receive
    bool m_urgentResting = false;      // the same for out-of-band data
    bool m_acceptResting = false;      // accept failed; retried after a pause
    unsigned m_receives = 0;           // Receive calls, to see whether a handler read
    unsigned m_urgentReceives = 0;
    unsigned m_accepts = 0;            // accepts that made progress
    unsigned m_generation = 0;         // changes with every Close, so handlers notice
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    std::unique_ptr<QSocketNotifier> m_urgentNotifier;
};
