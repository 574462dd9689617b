// The engine's side of the announcement: what it says of the server, told after every change
// of state, line or typing policy.
#include "server/serverenginewnd.h"

#include "server/announce/serverannouncement.h"
#include "server/telnet/telnetdoor.h"

void CServerEngineWnd::announce()
{
    if (!m_announcement)
        return;
    AnnouncedServer server;
    server.listening = m_listeningSocket != nullptr;
    server.rawPort = m_listen.port;
    server.telnetPort = m_telnetDoor ? m_telnetDoor->Port() : 0;
    if (m_portConfig) {
        server.comPort = m_portConfig->PortName();
        server.line = m_portConfig->LineText();
        server.flow = flowControlWord(m_portConfig->m_nFlowControl);
    }
    server.typing = QString::fromLatin1(typingModeName(m_typingPolicy.mode));
    m_announcement->update(server);
}
