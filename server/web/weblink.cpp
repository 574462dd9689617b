// The access link from the [Web] settings.
#include "server/web/weblink.h"

#include <QHostAddress>
#include <QNetworkInterface>

std::string WebLinkHost(const std::string& address)
{
    const QHostAddress given(QString::fromStdString(address));
    const bool everyAddress = address.empty() || given == QHostAddress::AnyIPv4 || given == QHostAddress::AnyIPv6;
    if (!everyAddress)
        return given.protocol() == QAbstractSocket::IPv6Protocol ? "[" + address + "]" : address;
    for (const QHostAddress& candidate : QNetworkInterface::allAddresses())
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol && !candidate.isLoopback())
            return candidate.toString().toStdString();
    return "127.0.0.1";
}

std::string WebLink(const WebSettings& settings)
{
    const bool https = !settings.cert.empty() && !settings.key.empty();
    return std::string(https ? "https" : "http") + "://" + WebLinkHost(settings.address) + ":"
        + std::to_string(settings.port) + "/?token=" + settings.token;
}
