// The resolvers of the platform: resolveIPv4 for a dotted address (the forms inet_aton takes) or a
// host name, looked up through getaddrinfo; resolveAddress for an IPv4 or IPv6 one. Its failures come back as the platform's socket error codes
// (WSAHOST_NOT_FOUND, WSATRY_AGAIN...), mapped in socketerrors.cpp.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace tidewire::net {

// Fills `address` for `host`; 0, or the socket error code of the failure (WSAEINVAL for an empty
// or missing host). With `reason`, a failure of the lookup leaves the resolver's own text there
// ("Name or service not known"...), for a message that says why.
int resolveIPv4(const char* host, in_addr& address, std::string* reason = nullptr);

// An address of either family as connect and bind take it.
struct SocketAddress {
    sockaddr_storage storage {};
    socklen_t size = 0;

    static SocketAddress ipv4(std::uint32_t addressHostOrder, std::uint16_t port);
    int family() const { return storage.ss_family; }
    void setPort(std::uint16_t port);
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// Like resolveIPv4, for an IPv4 or IPv6 address (numbers first) or a host name (its first
// address, IPv4 before IPv6). The port is 0.
int resolveAddress(const char* host, SocketAddress& address, std::string* reason = nullptr);

}  // namespace tidewire::net
