// HOST, HOST:PORT, [IPv6]:PORT.
#include "client/serveraddress.h"

namespace {

// The port after a host: 1 to 65535 in digits; 0 for anything else.
long portOf(const std::string& text)
{
    const bool digits = !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
    const long port = digits ? std::stol(text) : 0;
    return port <= 65535 ? port : 0;
}

}  // namespace

ServerAddress parseServerAddress(const std::string& text)
{
    ServerAddress address;
    const QString quoted = QStringLiteral("\"%1\": ").arg(QString::fromLatin1(text.c_str()));
    std::string port;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        const std::string rest = close == std::string::npos ? std::string() : text.substr(close + 1);
        if (close == std::string::npos || (!rest.empty() && rest.front() != ':')) {
            address.problem = quoted + QStringLiteral("an IPv6 address in brackets is \"[ADDRESS]\" or \"[ADDRESS]:PORT\"");
            return address;
        }
        address.host = text.substr(1, close - 1);
        address.ipv6 = true;
        if (rest.empty())
            return address;
        port = rest.substr(1);
    } else if (const std::size_t colon = text.find(':'); colon == std::string::npos) {
        address.host = text;
        return address;
    } else if (text.find(':', colon + 1) != std::string::npos) {
        address.host = text;  // a bare IPv6 address: its port can only be given in brackets
        address.ipv6 = true;
        return address;
    } else {
        address.host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    address.port = portOf(port);
    if (address.port == 0)
        address.problem = quoted + QStringLiteral("the port after ':' must be a number from 1 to 65535");
    return address;
}

QString hostAndPort(const ServerAddress& address)
{
    const QString host = QString::fromLatin1(address.host.c_str());
    return (address.ipv6 ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2")).arg(host).arg(address.port);
}
