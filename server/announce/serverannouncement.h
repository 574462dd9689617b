// ServerAnnouncement: the server as DNS-SD services, so clients on the network can list it.
// `_tidewire._tcp` on the raw port and, while the telnet door is open, `_telnet._tcp` on the
// door's port, both with TXT strings "com=COM1", "line=9600 8N1", "flow=none" and "typing=all".
// Nothing is announced while the server does not listen. Where no Avahi daemon runs, nothing
// happens at all.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/dnssd/servicepublisher.h"

#include <QString>
#include <string>
#include <vector>

// What the announcement says of the server.
struct AnnouncedServer {
    bool listening = false;
    UINT rawPort = 0;
    UINT telnetPort = 0;  // 0: the door is shut
    QString comPort;      // "COM1"
    QString line;         // "9600 8N1"
    QString flow;         // "none", "rtscts" or "xonxoff"
    QString typing;       // "all", "listed" or "none"
    bool operator==(const AnnouncedServer&) const = default;
};

// The services for that state (none while not listening).
std::vector<tidewire::dnssd::ServiceRecord> announcedServices(const AnnouncedServer& server);
// The instance name: "Tidewire COM1 on HOST".
std::string announcedName(const AnnouncedServer& server, const QString& host);
// "none", "rtscts", "xonxoff": the words tidewire-ports uses for flow control 0, 1 and 2.
QString flowControlWord(DWORD flowControl);

class ServerAnnouncement {
public:
    // Publishes what `server` says, replacing what was published.
    void update(const AnnouncedServer& server);

private:
    tidewire::dnssd::ServicePublisher m_publisher;
};
