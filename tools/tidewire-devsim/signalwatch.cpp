// Blocks the stop signals for the process and reads them from a signalfd.
#include "tools/tidewire-devsim/signalwatch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

namespace devsim {

namespace {

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

SignalWatch::SignalWatch()
{
    const sigset_t set = stopSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
    m_fd.reset(signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
    if (!m_fd)
        throw std::runtime_error(std::string("signalfd: ") + std::strerror(errno));
}

bool SignalWatch::stopRequested() const
{
    signalfd_siginfo info {};
    return read(m_fd.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info);
}

}  // namespace devsim
