// HOST or HOST:PORT.
#include "client/serveraddress.h"

ServerAddress parseServerAddress(const std::string& text)
{
    ServerAddress address;
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        address.host = text;
        return address;
    }
    const QString quoted = QStringLiteral("\"%1\": ").arg(QString::fromLatin1(text.c_str()));
    if (text.front() == '[' || text.find(':', colon + 1) != std::string::npos) {
        address.problem = quoted + QStringLiteral("IPv6 addresses are not taken; give a host name or an IPv4 address");
        return address;
    }
    address.host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    const bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
    address.port = digits ? std::stol(port) : 0;
    if (address.port < 1 || address.port > 65535)
        address.problem = quoted + QStringLiteral("the port after ':' must be a number from 1 to 65535");
    return address;
}
