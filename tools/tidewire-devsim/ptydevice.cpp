// Opens the pty pair in raw mode and keeps the COM link in the prefix for the device's lifetime.
#include "tools/tidewire-devsim/ptydevice.h"
#include "platform/serial/pty.h"

#include "platform/base/prefix.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

namespace devsim {

namespace {

std::runtime_error failure(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

std::string linkTarget(const std::string& link)
{
    char target[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

PtyDevice::PtyDevice(const std::string& prefix, const std::string& com)
{
    tidewire::RawPty pty;
    if (!tidewire::openRawPty(pty))
        throw failure("openpty");
    m_master.reset(pty.master);
    m_slaveKeeper.reset(pty.slaveKeeper);
    m_slavePath = pty.slavePath;

    const std::string ports = prefix + "/ports";
    if (!tidewire::makeFolders(ports))
        throw failure("cannot make " + ports);
    // A new link under a temporary name, renamed over the old one, so a reader never sees none.
    m_linkPath = ports + "/" + com;
    const std::string temporary = m_linkPath + ".devsim-" + std::to_string(getpid());
    unlink(temporary.c_str());
    if (symlink(m_slavePath.c_str(), temporary.c_str()) != 0 || rename(temporary.c_str(), m_linkPath.c_str()) != 0) {
        const auto error = failure("cannot link " + m_linkPath + " to " + m_slavePath);
        unlink(temporary.c_str());
        throw error;
    }
}

PtyDevice::~PtyDevice()
{
    if (linkTarget(m_linkPath) == m_slavePath)
        unlink(m_linkPath.c_str());
}

int PtyDevice::pendingForPort() const
{
    int waiting = 0;
    return ioctl(m_slaveKeeper.get(), FIONREAD, &waiting) == 0 ? waiting : 0;
}

}  // namespace devsim
