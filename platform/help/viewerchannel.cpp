// The viewer's socket path and the hand-over, on a plain non-blocking Unix socket: a program's
// GUI thread never waits on a viewer that is busy or hung.
#include "platform/help/viewerchannel.h"

#include "platform/base/filedescriptor.h"
#include "platform/base/prefix.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tidewire::help {
namespace {

// FNV-1a: the same name in every process and build, unlike std::hash or qHash.
std::uint64_t stableHash(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

}  // namespace

std::string viewerSocketPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return prefixFile("help-viewer");
    char name[40];
    std::snprintf(name, sizeof name, "/tidewire-help-%016llx",
                  static_cast<unsigned long long>(stableHash(prefixPath())));
    return runtime + std::string(name);
}

std::string absoluteLocation(const std::string& location)
{
    if (location.empty() || location[0] == '/')
        return location;
    char folder[4096];
    return getcwd(folder, sizeof folder) ? std::string(folder) + "/" + location : location;
}

pid_t handToRunningViewer(const std::string& location, const std::string& socketPath)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path || location.size() > kMaxLocationBytes)
        return 0;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket || ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 0;
    // The location names a file to open: it goes only to a viewer of this user.
    ucred peer {};
    socklen_t size = sizeof peer;
    if (getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid())
        return 0;
    // A fresh socket's buffer holds any location whole: a short send means no viewer took it.
    const ssize_t sent = ::send(socket.get(), location.data(), location.size(), MSG_NOSIGNAL);
    return sent == static_cast<ssize_t>(location.size()) ? peer.pid : 0;
}

}  // namespace tidewire::help
