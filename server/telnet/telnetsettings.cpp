// [Telnet] through the profile-string functions.
#include "server/telnet/telnetsettings.h"

#include "platform/profile/profile.h"
#include "server/serversettings.h"

#include <array>
#include <cstdlib>

TelnetSettings LoadTelnetSettings(QString& problem)
{
    const std::string ini = ServerIniPath();
    TelnetSettings settings;
    std::array<char, 32> value {};
    GetPrivateProfileStringA("Telnet", "Port", "0", value.data(), value.size(), ini.c_str());
    char* end = nullptr;
    const unsigned long port = std::strtoul(value.data(), &end, 10);
    if (end == value.data() || *end != '\0' || port > 65535) {
        problem = QStringLiteral("server.ini: [Telnet] Port=%1 is no TCP port; the telnet door stays shut.")
                      .arg(QString::fromLocal8Bit(value.data()));
        return settings;
    }
    settings.port = static_cast<UINT>(port);
    settings.remoteLineControl = GetPrivateProfileIntA("Telnet", "RemoteLineControl", 0, ini.c_str()) == 1;
    return settings;
}
