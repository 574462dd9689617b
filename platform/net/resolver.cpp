// resolveIPv4 and resolveAddress: numbers first, so an address never waits for a name service.
#include "platform/net/resolver.h"

#include "platform/net/socketerrors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>

namespace tidewire::net {

namespace {

// The name service's addresses of `host` in `family` (AF_UNSPEC: both, IPv4 first), the first
// one into `address`.
int lookUp(const char* host, int family, SocketAddress& address, std::string* reason)
{
    addrinfo hints {};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = getaddrinfo(host, nullptr, &hints, &found); rc != 0) {
        const int code = wsaErrorFromResolver(rc);
        if (reason)
            *reason = rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc);
        return code;
    }
    const addrinfo* chosen = found;
    for (const addrinfo* a = found; a; a = a->ai_next)
        if (a->ai_family == AF_INET) {
            chosen = a;
            break;
        }
    std::memcpy(&address.storage, chosen->ai_addr, chosen->ai_addrlen);
    address.size = chosen->ai_addrlen;
    freeaddrinfo(found);
    return 0;
}

}  // namespace

int resolveIPv4(const char* host, in_addr& address, std::string* reason)
{
    if (!host || !*host)
        return WSAEINVAL;
    if (inet_aton(host, &address) != 0)
        return 0;
    SocketAddress found;
    if (const int code = lookUp(host, AF_INET, found, reason); code != 0)
        return code;
    address = reinterpret_cast<const sockaddr_in*>(&found.storage)->sin_addr;
    return 0;
}

SocketAddress SocketAddress::ipv4(std::uint32_t addressHostOrder, std::uint16_t port)
{
    SocketAddress address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(addressHostOrder);
    v4->sin_port = htons(port);
    address.size = sizeof *v4;
    return address;
}

void SocketAddress::setPort(std::uint16_t port)
{
    if (family() == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in*>(&storage)->sin_port = htons(port);
}

int resolveAddress(const char* host, SocketAddress& address, std::string* reason)
{
    address = SocketAddress();
    if (!host || !*host)
        return WSAEINVAL;
    in_addr v4 {};
    if (inet_aton(host, &v4) != 0) {
        address = SocketAddress::ipv4(ntohl(v4.s_addr), 0);
        return 0;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
    if (inet_pton(AF_INET6, host, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        address.size = sizeof *v6;
        return 0;
    }
    return lookUp(host, AF_UNSPEC, address, reason);
}

}  // namespace tidewire::net
