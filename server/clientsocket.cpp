// The client socket's notifications: everything waiting is taken into the receive queue and handed
// to the engine window, which writes it to the serial port; a full queue closes the client.
#include "server/clientsocket.h"

#include "server/serverenginewnd.h"
#include "server/servermessages.h"

#include <new>

CClientSocket::~CClientSocket()
{
    m_pReceiveBuffer.reset();
    m_pSendBuffer.reset();
    // The base destructor closes the connection.
}

BOOL CClientSocket::AllocateBuffers()
{
    m_pReceiveBuffer.reset(new (std::nothrow) CRingBuffer);
    m_pSendBuffer.reset(new (std::nothrow) CRingBuffer);
    return m_pReceiveBuffer && m_pSendBuffer && m_pReceiveBuffer->Allocate()
        && m_pSendBuffer->Allocate();
}

void CClientSocket::OnReceive(int nErrorCode)
{
    if (!m_pReceiveBuffer)
        return;
    const LPARAM self = reinterpret_cast<LPARAM>(this);
    for (;;) {
        BYTE* block = nullptr;
        DWORD length = 0;
        if (!m_pReceiveBuffer->GetWriteBlock(block, length)) {
            SendMessage(m_pOwner, serverMessages().clientClose, 0, self);
            return;  // this object is gone
        }
        const int received = Receive(block, static_cast<int>(length));
        if (received <= 0) {
            SendMessage(m_pOwner, serverMessages().clientData, 0, self);
            break;
        }
        if (!m_pReceiveBuffer->CommitWrite(block, static_cast<DWORD>(received))) {
            SendMessage(m_pOwner, serverMessages().clientClose, 0, self);
            return;  // this object is gone
        }
    }
    CAsyncSocket::OnReceive(nErrorCode);
}

void CClientSocket::OnClose(int nErrorCode)
{
    CAsyncSocket::OnClose(nErrorCode);
    SendMessage(m_pOwner, serverMessages().clientClose, 0, reinterpret_cast<LPARAM>(this));
}
