// CClientSocket: one connected client, with its receive queue (bytes on their way to the serial
// port) and its send queue (serial bytes its connection has not yet taken), 10000 bytes each.
#pragma once

#include "platform/net/asyncsocket.h"
#include "server/ringbuffer.h"
#include "server/typing/clienttyping.h"

#include <QString>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

class CServerEngineWnd;

// The calendar time in whole seconds; std::time unless a test sets its own.
using WallClock = std::function<std::time_t()>;

// Why a client left, as the connection list shows it.
enum class CloseReason { Closed, Reset, StoppedReading, FloodedPort, Disconnected };
QString closeReasonText(CloseReason reason);

class CClientSocket : public CAsyncSocket {
public:
    explicit CClientSocket(CServerEngineWnd* owner) : m_pOwner(owner) {}
    ~CClientSocket() override;

    // Creates both ring buffers with their storage; false unless all of it succeeded.
    BOOL AllocateBuffers();
    CRingBuffer* GetReceiveBuffer() const { return m_pReceiveBuffer.get(); }
    CRingBuffer* GetSendBuffer() const { return m_pSendBuffer.get(); }

    // Counts what the connection took, for the connection list.
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0) override;
    void OnReceive(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

    std::time_t m_connectionTime = 0;  // whole seconds, set at accept
    QString m_peerAddress;             // read once at accept: a reset connection has no peer left
    UINT m_peerPort = 0;
    std::uint64_t m_bytesSent = 0;
    CloseReason m_closeReason = CloseReason::Closed;  // set before the close request is sent
    bool m_firstByteSeen = false;                     // the connection's first byte has reached the engine
    ClientTyping m_typing;                            // whether its keys reach the device

private:
    CServerEngineWnd* m_pOwner;  // not owned
    std::unique_ptr<CRingBuffer> m_pReceiveBuffer;
    std::unique_ptr<CRingBuffer> m_pSendBuffer;
};
