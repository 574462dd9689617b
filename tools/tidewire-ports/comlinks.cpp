// COM port links: made with symlink(2) under a temporary name and renamed over the old one, so a
// server starting meanwhile sees the old link or the new, never none.
#include "tools/tidewire-ports/comlinks.h"

#include "platform/base/prefix.h"
#include "tools/tidewire-ports/devices.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ports {

const char* const kDialoutHint =
    "serial devices belong to the dialout group: sudo usermod -aG dialout \"$USER\", then log in again";

std::optional<int> comNumber(const std::string& name)
{
    if (name.size() < 4 || name.size() > 6 || strncasecmp(name.c_str(), "COM", 3) != 0
        || name[3] == '0' || name.find_first_not_of("0123456789", 3) != std::string::npos)
        return std::nullopt;
    const int n = std::stoi(name.substr(3));
    return n <= 255 ? std::optional<int>(n) : std::nullopt;
}

std::string linkPath(int com)
{
    return tidewire::prefixFile("ports/COM" + std::to_string(com));
}

ComPort comPort(int com)
{
    ComPort port{com, false, "/dev/ttyS" + std::to_string(com - 1)};
    char target[PATH_MAX];
    const ssize_t n = readlink(linkPath(com).c_str(), target, sizeof target - 1);
    if (n > 0) {
        port.linked = true;
        port.device.assign(target, static_cast<std::size_t>(n));
    }
    return port;
}

void link(int com, const std::string& device)
{
    std::string absolute = device;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            throw std::runtime_error(std::string("current folder: ") + std::strerror(errno));
        absolute = std::string(cwd) + "/" + device;
    }
    struct stat st {};
    if (stat(absolute.c_str(), &st) != 0)
        throw std::runtime_error(device + ": no such device");
    if (!S_ISCHR(st.st_mode))
        throw std::runtime_error(device + ": not a serial device (no character device)");
    switch (const Probe state = probe(absolute)) {
    case Probe::Answers:
    case Probe::InUse:  // a server may hold it now; the link is still right
        break;
    case Probe::NoPermission:
        throw std::runtime_error(device + ": no permission; " + kDialoutHint);
    default:
        throw std::runtime_error(device + ": " + probeText(state));
    }
    const std::string folder = tidewire::prefixFile("ports");
    if (!tidewire::makeFolders(folder))
        throw std::runtime_error(folder + ": " + std::strerror(errno));
    const std::string path = linkPath(com);
    struct stat existing {};
    if (lstat(path.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode))
        throw std::runtime_error(path + " exists and is no link; remove it first");
    const std::string staging = path + ".new." + std::to_string(getpid());
    ::unlink(staging.c_str());
    if (symlink(absolute.c_str(), staging.c_str()) != 0)
        throw std::runtime_error(staging + ": " + std::strerror(errno));
    if (rename(staging.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(staging.c_str());
        throw std::runtime_error(path + ": " + std::strerror(error));
    }
}

void unlink(int com)
{
    const std::string path = linkPath(com);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        throw std::runtime_error("COM" + std::to_string(com) + " has no link (it is /dev/ttyS"
                                 + std::to_string(com - 1) + ")");
    if (!S_ISLNK(st.st_mode))
        throw std::runtime_error(path + " is no link; left as it is");
    if (::unlink(path.c_str()) != 0)
        throw std::runtime_error(path + ": " + std::strerror(errno));
}

}  // namespace ports
