// [Telnet] through the profile-string functions.
#include "server/telnet/telnetsettings.h"

#include "platform/profile/profile.h"
#include "server/listensettings.h"
#include "server/serversettings.h"

#include <array>

TelnetSettings LoadTelnetSettings(QString& problem)
{
    const std::string ini = ServerIniPath();
    TelnetSettings settings;
    std::array<char, 32> value {};
    GetPrivateProfileStringA("Telnet", "Port", "0", value.data(), value.size(), ini.c_str());
    const QString text = QString::fromLocal8Bit(value.data()).trimmed();
    const std::optional<UINT> port = text == QLatin1String("0") ? std::optional<UINT>(0) : ParseListenPort(text);
    if (!port) {
        problem = QStringLiteral("server.ini: [Telnet] Port=%1 is no TCP port; the telnet door stays shut.").arg(text);
        return settings;
    }
    settings.port = *port;
    settings.remoteLineControl = GetPrivateProfileIntA("Telnet", "RemoteLineControl", 0, ini.c_str()) == 1;
    return settings;
}
