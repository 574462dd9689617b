// The engine window's side of the clients: accepting, the two byte streams, delivery of each
// serial chunk with its per-client queue, the 250 ms flush and closing.
#include "server/serverenginewnd.h"

#include <algorithm>
#include <ctime>
#include <new>

LRESULT CServerEngineWnd::OnClientConnect(WPARAM, LPARAM)
{
    if (!m_listeningSocket)
        return -1;
    std::unique_ptr<CClientSocket> client(new (std::nothrow) CClientSocket(this));
    if (!client)
        return -1;
    if (!m_listeningSocket->Accept(*client) || !client->AllocateBuffers())
        return -1;  // the client object goes, closing any connection it got
    return AdoptClient(std::move(client)) ? 0 : -1;
}

bool CServerEngineWnd::AdoptClient(std::unique_ptr<CClientSocket> client)
{
    // Unattended, clients are taken while the port is looked for too.
    if ((!m_started && !m_unattended) || refuseOverLimit())
        return false;
    const int noDelay = 1;
    client->SetSockOpt(TCP_NODELAY, &noDelay, sizeof noDelay, IPPROTO_TCP);
    client->GetPeerName(client->m_peerAddress, client->m_peerPort);
    client->m_typing.policyAllows = m_typingPolicy.mayType(client->m_peerAddress.toStdString());
    client->m_connectionTime = m_clock();
    // Every byte so far is in the terminal and none after it has gone out: the snapshot and the
    // next chunk meet exactly.
    if (m_replay.screen && m_terminal && !SendReplay(*client, m_terminal->ScreenSnapshot(m_replay.historyLines)))
        return false;
    m_log.clientConnected(*client);
    m_clients.push_back(std::move(client));
    reportState();
    return true;
}

LRESULT CServerEngineWnd::OnClientData(WPARAM, LPARAM lParam)
{
    auto* client = reinterpret_cast<CClientSocket*>(lParam);
    if (!client)
        return -1;
    CRingBuffer* received = client->GetReceiveBuffer();
    if (!received)
        return 0;
    if (!m_portFile)
        return -1;
    dropOpeningRedrawRequest(*client);
    while (received->HasData()) {
        const BYTE* block = nullptr;
        DWORD length = 0;
        received->GetReadBlock(block, length);
        // The port never waits: what the device doesn't take yet waits in the port's own queue.
        // A write that fails at once throws; the block then stays for this client's next data.
        // A watcher's block is read all the same and goes no further, but for its 0x17 bytes.
        writeTyped(client->m_typing, *m_portFile, block, length);
        m_log.clientTyped(*client, block, length);
        received->Consume(block, length);
    }
    return 0;
}

// Every client sends 0x17 on connecting, the device's redraw request; on a shell or a network
// command line it is Ctrl+W and deletes a word. With the redraw request off, a 0x17 that is a
// connection's first byte goes no further.
void CServerEngineWnd::dropOpeningRedrawRequest(CClientSocket& client)
{
    CRingBuffer* received = client.GetReceiveBuffer();
    const BYTE* block = nullptr;
    DWORD length = 0;
    if (client.m_firstByteSeen || !received->GetReadBlock(block, length))
        return;
    client.m_firstByteSeen = true;
    if (!m_redrawRequest && block[0] == kRedrawRequestByte)
        received->Consume(block, 1);
}

LRESULT CServerEngineWnd::OnClientClose(WPARAM, LPARAM lParam)
{
    auto* client = reinterpret_cast<CClientSocket*>(lParam);
    if (!client)
        return -1;
    CloseClient(client);
    return 0;
}

void CServerEngineWnd::CloseClient(CClientSocket* client)
{
    const auto found = std::find_if(m_clients.begin(), m_clients.end(),
                                    [client](const auto& entry) { return entry.get() == client; });
    if (found == m_clients.end())
        return;
    rememberDropped(**found);
    m_log.clientLeft(**found);
    (*found)->Close();
    m_clients.erase(found);
    reportState();
}

void CServerEngineWnd::rememberDropped(const CClientSocket& client)
{
    const std::time_t now = m_clock();
    while (!m_dropped.empty()
           && (now - m_dropped.front().dropped >= kDroppedKeptSeconds || m_dropped.size() >= kDroppedKeptMax))
        m_dropped.pop_front();
    const CRingBuffer* queue = client.GetSendBuffer();
    m_dropped.push_back({client.m_peerAddress, client.m_peerPort, client.m_bytesSent,
                         queue ? queue->count() : 0, now, client.m_closeReason, client.m_typing, client.Kind()});
}

bool CServerEngineWnd::isDropped(const CClientSocket* client) const
{
    return std::find(m_dropList.begin(), m_dropList.end(), client) != m_dropList.end();
}

// Sends queued bytes until the queue is empty (true) or the connection takes no more (false).
bool CServerEngineWnd::drainSendBuffer(CClientSocket* client)
{
    CRingBuffer* queue = client->GetSendBuffer();
    const BYTE* block = nullptr;
    DWORD length = 0;
    while (queue->GetReadBlock(block, length)) {
        const int sent = client->Send(block, static_cast<int>(length));
        if (sent <= 0)
            return false;
        queue->Consume(block, static_cast<DWORD>(sent));
        if (static_cast<DWORD>(sent) < length)
            return false;
    }
    return true;
}

// One client's share of a chunk: sent straight from the chunk buffer when nothing is queued
// before it, and only what the connection did not take is queued.
void CServerEngineWnd::offerChunk(CClientSocket* client, const BYTE* chunk, DWORD length)
{
    CRingBuffer* queue = client->GetSendBuffer();
    DWORD offset = 0;
    // Queued bytes go first, so the client's order holds; a client that has caught up since the
    // last chunk takes this one directly instead of waiting for the flush timer.
    if (!queue->HasData() || drainSendBuffer(client)) {
        const int sent = client->Send(chunk, static_cast<int>(length));
        offset = sent > 0 ? static_cast<DWORD>(sent) : 0;
    }
    if (offset == length)
        return;
    if (queue->Append(chunk + offset, length - offset))
        armFlush();
    else
        m_dropList.push_back(client);
}

// Every tick wakes the event loop, which then polls every client's descriptor: with a thousand
// idle clients that alone costs most of a percent of a core. So the timer runs only from the
// moment bytes are queued until a tick finds no client with bytes left.
void CServerEngineWnd::armFlush()
{
    if (!m_flushArmed)
        m_flushArmed = SetTimer(kFlushTimer, kFlushPeriodMs);
}

void CServerEngineWnd::DeliverChunk(const BYTE* chunk, DWORD length)
{
    if (length == 0)
        return;
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        CClientSocket* client = (it++)->get();
        if (!client->GetSendBuffer() || isDropped(client))
            continue;
        offerChunk(client, chunk, length);
    }
}

void CServerEngineWnd::FlushClients()
{
    bool anyLeft = false;
    for (const auto& client : m_clients) {
        CRingBuffer* queue = client->GetSendBuffer();
        const BYTE* block = nullptr;
        DWORD length = 0;
        if (!queue || !queue->GetReadBlock(block, length))
            continue;
        const int sent = client->Send(block, static_cast<int>(length));
        if (sent > 0)
            queue->Consume(block, static_cast<DWORD>(sent));
        anyLeft = anyLeft || queue->HasData();
    }
    if (!anyLeft && m_flushArmed) {
        KillTimer(kFlushTimer);
        m_flushArmed = false;
    }
}

void CServerEngineWnd::closeDropped()
{
    for (CClientSocket* client : m_dropList) {
        client->m_closeReason = CloseReason::StoppedReading;
        CloseClient(client);
    }
    m_dropList.clear();
}
