// resolveIPv4: numbers first, so a dotted address never waits for a name service.
#include "platform/net/resolver.h"

#include "platform/net/socketerrors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>

namespace tidewire::net {

int resolveIPv4(const char* host, in_addr& address, std::string* reason)
{
    if (!host || !*host)
        return WSAEINVAL;
    if (inet_aton(host, &address) != 0)
        return 0;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = getaddrinfo(host, nullptr, &hints, &found); rc != 0) {
        const int code = wsaErrorFromResolver(rc);
        if (reason)
            *reason = rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc);
        return code;
    }
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return 0;
}

}  // namespace tidewire::net
