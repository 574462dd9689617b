// The engine window's side of who may type and how many may connect: the policy, the operator's
// choice per connection, the client limit and what server.ini's [Typing] had wrong.
#include "server/serverenginewnd.h"

#include "platform/framework/messagebox.h"

#include <algorithm>
#include <utility>

bool CServerEngineWnd::SetTypingPolicy(TypingPolicy policy)
{
    m_typingPolicy = std::move(policy);
    for (const auto& client : m_clients)
        client->m_typing.policyAllows = m_typingPolicy.mayType(client->m_peerAddress.toStdString());
    announce();
    return SaveTypingPolicy(m_typingPolicy);
}

void CServerEngineWnd::SetClientTyping(CClientSocket* client, TypingOverride choice)
{
    if (client)
        client->m_typing.override = choice;
}

void CServerEngineWnd::DisconnectClient(CClientSocket* client)
{
    if (!client)
        return;
    client->m_closeReason = CloseReason::Disconnected;
    CloseClient(client);
}

CClientSocket* CServerEngineWnd::FindClient(const QString& address, UINT port) const
{
    const auto found = std::find_if(m_clients.begin(), m_clients.end(), [&](const auto& client) {
        return client->m_peerPort == port && client->m_peerAddress == address;
    });
    return found == m_clients.end() ? nullptr : found->get();
}

// True when the client just accepted goes over MaxClients: it is closed with nothing sent, and
// the operator told at most once a minute.
bool CServerEngineWnd::refuseOverLimit()
{
    if (!m_clientLimit.refuses(m_clients.size()))
        return false;
    const QString notice = m_clientLimit.refused(m_clock());
    if (!notice.isEmpty())
        m_report->showNotice(notice);
    return true;
}

// Told at the first start, once: the settings were read before anyone could be told.
void CServerEngineWnd::reportTypingProblems()
{
    if (m_typingProblems.isEmpty())
        return;
    const QString problems = std::exchange(m_typingProblems, QString());
    m_report->showTrouble(QStringLiteral("Typing settings skipped:\n%1").arg(problems),
                          problems, MB_OK | MB_ICONWARNING);
}
