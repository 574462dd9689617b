// The server's services and their TXT strings.
#include "server/announce/serverannouncement.h"

#include "platform/dnssd/tidewireservice.h"

#include <QSysInfo>

using namespace tidewire::dnssd;

std::vector<ServiceRecord> announcedServices(const AnnouncedServer& server)
{
    if (!server.listening)
        return {};
    const auto item = [](const char* key, const QString& value) { return key + ("=" + value.toStdString()); };
    const std::vector<std::string> txt {item(kComPortKey, server.comPort), item(kLineKey, server.line),
                                        item(kFlowKey, server.flow), item(kTypingKey, server.typing)};
    std::vector<ServiceRecord> services {{kTidewireServiceType, static_cast<std::uint16_t>(server.rawPort), txt}};
    if (server.telnetPort != 0)
        services.push_back({kTelnetServiceType, static_cast<std::uint16_t>(server.telnetPort), txt});
    return services;
}

std::string announcedName(const AnnouncedServer& server, const QString& host)
{
    return QStringLiteral("Tidewire %1 on %2").arg(server.comPort, host).toStdString();
}

QString flowControlWord(DWORD flowControl)
{
    switch (flowControl) {
    case 1:
        return QStringLiteral("rtscts");
    case 2:
        return QStringLiteral("xonxoff");
    default:
        return QStringLiteral("none");
    }
}

void ServerAnnouncement::update(const AnnouncedServer& server)
{
    m_publisher.publish(announcedName(server, QSysInfo::machineHostName()), announcedServices(server));
}
