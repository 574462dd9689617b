// [Listen] Port and Address through the profile-string functions.
#include "server/listensettings.h"

#include "platform/profile/profile.h"
#include "server/serversettings.h"

#include <arpa/inet.h>
#include <array>
#include <sys/socket.h>

namespace {

constexpr const char* kListen = "Listen";
constexpr const char* kPort = "Port";
constexpr const char* kAddress = "Address";
constexpr const char* kMissing = "\x01";  // no value a user can type

// The key's value, or nothing when server.ini does not have it.
std::optional<QString> readKey(const char* key)
{
    std::array<char, 256> value {};
    GetPrivateProfileStringA(kListen, key, kMissing, value.data(), value.size(), ServerIniPath().c_str());
    if (QLatin1String(value.data()) == QLatin1String(kMissing))
        return std::nullopt;
    return QString::fromLatin1(value.data()).trimmed();
}

}  // namespace

int ListenSettings::family() const
{
    return address.contains(QLatin1Char(':')) ? AF_INET6 : AF_INET;
}

QString ListenSettings::text() const
{
    if (address.isEmpty())
        return QString::number(port);
    if (family() == AF_INET6)
        return QStringLiteral("[%1]:%2").arg(address).arg(port);
    return QStringLiteral("%1:%2").arg(address).arg(port);
}

std::optional<UINT> ParseListenPort(const QString& text)
{
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const UINT port = text.toUInt();
    if (port == 0 || port > 65535)
        return std::nullopt;
    return port;
}

bool IsListenAddress(const QString& text)
{
    if (text.isEmpty())
        return true;
    const QByteArray bytes = text.toLatin1();
    std::array<unsigned char, 16> binary {};
    // IPv6 listens on every address only (the socket layer binds an IPv6 socket no other way).
    return inet_pton(AF_INET, bytes.constData(), binary.data()) == 1 || text == QLatin1String("::");
}

ListenSettings LoadListenSettings(QStringList& troubles)
{
    ListenSettings settings;
    const QString file = QString::fromLocal8Bit(ServerIniPath());
    if (const auto port = readKey(kPort)) {
        if (const auto number = ParseListenPort(*port))
            settings.port = *number;
        else
            troubles << QStringLiteral("%1: [Listen] Port=%2 is not a TCP port (1 to 65535); port %3 is used")
                            .arg(file, *port)
                            .arg(kDefaultListenPort);
    }
    if (const auto address = readKey(kAddress)) {
        if (IsListenAddress(*address))
            settings.address = *address;
        else
            troubles << QStringLiteral("%1: [Listen] Address=%2 is not a numeric IPv4 address or \"::\"; "
                                       "every IPv4 address is used")
                            .arg(file, *address);
    }
    return settings;
}

bool SaveListenSettings(const ListenSettings& settings)
{
    const std::string path = ServerIniPath();
    const QByteArray port = QByteArray::number(settings.port);
    const QByteArray address = settings.address.toLatin1();
    return WritePrivateProfileStringA(kListen, kPort, port.constData(), path.c_str()) != FALSE
        && WritePrivateProfileStringA(kListen, kAddress, address.constData(), path.c_str()) != FALSE;
}
