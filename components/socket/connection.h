// SktConnection: the one TCP client connection of the socket control.
//
// Principles of operation
// - connect() makes the platform's asynchronous socket, binds it to any local address and port,
//   sets linger on with 3 seconds and connects, waiting inside the call with the idle hook (see
//   send()) running; the send and receive buffers keep the system's default sizes (small fixed
//   buffers throttle a remote viewer below the device's rate).
//   Once connected, the platform's asynchronous socket reports arriving data and the peer's close
//   on the event loop.
// - send() sends every byte or gives up after `sendTimeout` without progress. While it waits it
//   calls the caller's idle hook every few milliseconds, so the program can keep painting.
// - The peer's close is reported once, after the data that came before it has been read; the
//   connection is then closed on this side too. close() reports nothing.
#pragma once

#include "platform/net/asyncsocket.h"
#include "platform/net/resolver.h"

#include <chrono>
#include <functional>
#include <string>

namespace tidewire::socketctrl {

// Why a connect failed; the control turns each into its OnError code.
enum class ConnectFailure { None, NoSocket, Bind, Setup, Connect };

class SktConnection {
public:
    struct Events {
        std::function<void()> received;  // data is waiting
        std::function<void()> closed;    // the peer closed or reset the connection
    };
    using IdleHook = std::function<void()>;

    SktConnection(Events events, IdleHook idle);
    ~SktConnection();
    SktConnection(const SktConnection&) = delete;
    SktConnection& operator=(const SktConnection&) = delete;

    // To `remote` (IPv4 or IPv6, its port set); `timeout` bounds the wait.
    ConnectFailure connect(const net::SocketAddress& remote, std::chrono::milliseconds timeout);
    // The errno of the last failed connect (ETIMEDOUT when the peer never answered).
    int connectError() const { return m_connectError; }
    bool connected() const { return m_socket.m_hSocket != INVALID_SOCKET && !m_connecting; }
    void close();

    // Bytes waiting now; -1 when they cannot be counted.
    long waiting();
    // Reads up to `length` bytes into `data`; the count read, 0 when none is waiting or on error.
    long receive(void* data, long length);
    // True once all `length` bytes are sent; false after `timeout` without progress or on error.
    bool send(const void* data, long length, std::chrono::milliseconds timeout);

private:
    class Socket final : public CAsyncSocket {
    public:
        explicit Socket(SktConnection& owner) : m_owner(owner) {}
        void OnReceive(int) override;
        void OnClose(int) override;

    private:
        SktConnection& m_owner;
    };

    // connect() once the socket exists: bind, linger, connect and the wait for it.
    ConnectFailure connectCreated(const net::SocketAddress& remote, std::chrono::milliseconds timeout);
    // Waits until the socket can be written or `deadline` passes, calling the idle hook between
    // short waits. False at the deadline, or when the connection was closed meanwhile.
    bool waitWritable(std::chrono::steady_clock::time_point deadline);

    ConnectFailure fail(ConnectFailure failure, int error);

    Socket m_socket {*this};
    bool m_connecting = false;  // inside connect(), waiting for the peer
    Events m_events;
    IdleHook m_idle;
    int m_connectError = 0;
};

}  // namespace tidewire::socketctrl
