// The door's listening socket and its accepts.
#include "server/telnet/telnetdoor.h"

#include "server/serverenginewnd.h"
#include "server/telnet/telnetclientsocket.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace {
constexpr int kMaxAcceptsPerNotification = 1024;  // as on port 5023
}

std::unique_ptr<TelnetDoor> TelnetDoor::Open(CServerEngineWnd* engine, QString& failure)
{
    const TelnetSettings settings = LoadTelnetSettings(failure);
    if (settings.port == 0)
        return nullptr;
    auto door = std::make_unique<TelnetDoor>(engine, settings);
    if (!door->Create(settings.port, SOCK_STREAM, FD_ALL_EVENTS) || !door->Listen(SOMAXCONN)) {
        failure = QStringLiteral("The telnet door on TCP port %1 could not be opened: %2.")
                      .arg(settings.port)
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    return door;
}

TelnetDoor::TelnetDoor(CServerEngineWnd* engine, const TelnetSettings& settings)
    : m_engine(engine), m_settings(settings)
{
    QObject::connect(&m_modemWatch, &QTimer::timeout, [this] { watchModemLines(); });
}

// A device without modem lines (a pseudo-terminal) never changes them; the watch runs only while
// some client of the door is connected.
void TelnetDoor::watchModemLines()
{
    bool any = false;
    for (const auto& client : m_engine->GetClientList())
        if (auto* telnetClient = dynamic_cast<CTelnetClientSocket*>(client.get())) {
            telnetClient->NotifyModemChanges();
            any = true;
        }
    if (!any)
        m_modemWatch.stop();
}

void TelnetDoor::OnAccept(int nErrorCode)
{
    for (int i = 0; i < kMaxAcceptsPerNotification; ++i) {
        std::unique_ptr<CTelnetClientSocket> client(
            new (std::nothrow) CTelnetClientSocket(m_engine, m_settings.remoteLineControl));
        if (!client || !Accept(*client))
            break;
        if (!client->AllocateBuffers())
            continue;  // closed with the object
        CTelnetClientSocket* opened = client.get();
        if (!m_engine->AdoptClient(std::move(client)))
            break;
        opened->Open();
        if (!m_modemWatch.isActive())
            m_modemWatch.start(kModemWatchMs);
    }
    CAsyncSocket::OnAccept(nErrorCode);
}
