// CListeningSocket: the server's socket on TCP port 5023. Each accept notification asks the engine
// window to take connections until none is pending (or the engine refuses), so a burst of clients
// is served in one go.
#pragma once

#include "platform/net/asyncsocket.h"

class CServerEngineWnd;

class CListeningSocket : public CAsyncSocket {
public:
    explicit CListeningSocket(CServerEngineWnd* owner) : m_pOwner(owner) {}
    ~CListeningSocket() override;

    void OnAccept(int nErrorCode) override;

private:
    CServerEngineWnd* m_pOwner;  // not owned
};
