// The one IPv4 resolver of the platform: a dotted address (the forms inet_aton takes) or a host
// name, looked up through getaddrinfo. Its failures come back as the platform's socket error codes
// (WSAHOST_NOT_FOUND, WSATRY_AGAIN...), mapped in socketerrors.cpp.
#pragma once

#include <netinet/in.h>
#include <string>

namespace tidewire::net {

// Fills `address` for `host`; 0, or the socket error code of the failure (WSAEINVAL for an empty
// or missing host). With `reason`, a failure of the lookup leaves the resolver's own text there
// ("Name or service not known"...), for a message that says why.
int resolveIPv4(const char* host, in_addr& address, std::string* reason = nullptr);

}  // namespace tidewire::net
