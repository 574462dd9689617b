// The listening socket's accept notification.
#include "server/listeningsocket.h"

#include "server/serverenginewnd.h"
#include "server/servermessages.h"

namespace {
// Enough for any burst, yet the event loop gets a turn between batches of a flood.
constexpr int kMaxAcceptsPerNotification = 1024;
}

CListeningSocket::~CListeningSocket() = default;

void CListeningSocket::OnAccept(int nErrorCode)
{
    for (int i = 0; i < kMaxAcceptsPerNotification; ++i)
        if (SendMessage(m_pOwner, serverMessages().clientConnect, 0, 0) != 0)
            break;
    CAsyncSocket::OnAccept(nErrorCode);
}
