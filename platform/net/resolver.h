// The one IPv4 resolver of the platform: a dotted address (the forms inet_aton takes) or a host
// name, looked up through getaddrinfo. Its failures come back as the platform's socket error codes
// (WSAHOST_NOT_FOUND, WSATRY_AGAIN...), mapped in socketerrors.cpp.
#pragma once

#include <netinet/in.h>

namespace tidewire::net {

// Fills `address` for `host`; 0, or the socket error code of the failure (WSAEINVAL for an empty
// or missing host).
int resolveIPv4(const char* host, in_addr& address);

}  // namespace tidewire::net
