// The address of a Unix socket named by a path, or by "@NAME" for one in the abstract namespace.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace tidewire {

// Fills `address` for `path` and returns the length connect and sendto take; 0 when the name is
// empty or too long for a socket address.
inline socklen_t unixSocketAddress(const std::string& path, sockaddr_un& address)
{
    address = sockaddr_un {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return 0;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (path[0] == '@')
        address.sun_path[0] = '\0';
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
}

}  // namespace tidewire
