// sd_notify's datagram, without the library.
#include "platform/base/servicenotify.h"

#include "platform/base/filedescriptor.h"
#include "platform/base/unixaddress.h"

#include <cstdlib>
#include <sys/socket.h>

namespace tidewire {

bool notifyServiceManager(const std::string& state)
{
    const char* name = std::getenv("NOTIFY_SOCKET");
    if (!name || (name[0] != '/' && name[0] != '@'))
        return false;
    sockaddr_un address;
    const socklen_t size = unixSocketAddress(name, address);
    if (size == 0)
        return false;
    FileDescriptor fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return false;
    const ssize_t sent = ::sendto(fd.get(), state.data(), state.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), size);
    return sent == static_cast<ssize_t>(state.size());
}

}  // namespace tidewire
