// CClientSocket: one connected client, with its receive queue (bytes on their way to the serial
// port) and its send queue (serial bytes its connection has not yet taken), 10000 bytes each.
#pragma once

#include "platform/net/asyncsocket.h"
#include "server/ringbuffer.h"

#include <ctime>
#include <memory>

class CServerEngineWnd;

class CClientSocket : public CAsyncSocket {
public:
    explicit CClientSocket(CServerEngineWnd* owner) : m_pOwner(owner) {}
    ~CClientSocket() override;

    // Creates both ring buffers with their storage; false unless all of it succeeded.
    BOOL AllocateBuffers();
    CRingBuffer* GetReceiveBuffer() const { return m_pReceiveBuffer.get(); }
    CRingBuffer* GetSendBuffer() const { return m_pSendBuffer.get(); }

    void OnReceive(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

    std::time_t m_connectionTime = 0;  // whole seconds, set at accept

private:
    CServerEngineWnd* m_pOwner;  // not owned
    std::unique_ptr<CRingBuffer> m_pReceiveBuffer;
    std::unique_ptr<CRingBuffer> m_pSendBuffer;
};
