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

QString closeReasonText(CloseReason reason)
{
    switch (reason) {
    case CloseReason::Closed: return QStringLiteral("closed");
    case CloseReason::Reset: return QStringLiteral("reset");
    case CloseReason::StoppedReading: return QStringLiteral("stopped reading");
    case CloseReason::FloodedPort: return QStringLiteral("flooded the port");
    case CloseReason::Disconnected: return QStringLiteral("disconnected");
    }
    return {};
}

int CClientSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    const int sent = CAsyncSocket::Send(lpBuf, nBufLen, nFlags);
    if (sent > 0)
        m_bytesSent += static_cast<std::uint64_t>(sent);
    return sent;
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
            m_closeReason = CloseReason::FloodedPort;
            SendMessage(m_pOwner, serverMessages().clientClose, 0, self);
            return;  // this object is gone
        }
        const int received = Receive(block, static_cast<int>(length));
        if (received <= 0) {
            SendMessage(m_pOwner, serverMessages().clientData, 0, self);
            break;
        }
        if (!m_pReceiveBuffer->CommitWrite(block, static_cast<DWORD>(received))) {
            m_closeReason = CloseReason::FloodedPort;
            SendMessage(m_pOwner, serverMessages().clientClose, 0, self);
            return;  // this object is gone
        }
    }
    CAsyncSocket::OnReceive(nErrorCode);
}

void CClientSocket::OnClose(int nErrorCode)
{
    CAsyncSocket::OnClose(nErrorCode);
    m_closeReason = nErrorCode == 0 ? CloseReason::Closed : CloseReason::Reset;
    SendMessage(m_pOwner, serverMessages().clientClose, 0, reinterpret_cast<LPARAM>(this));
}
