// Signals and limits of the process.
#include "platform/framework/process.h"

#include <QSocketNotifier>
#include <csignal>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace tidewire {
namespace {

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);  // the terminal the program was started from has closed
    return set;
}

}  // namespace

void blockTerminationSignals()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void ignoreBrokenPipe()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

void raiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

void blockReloadSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalNotifier::SignalNotifier(std::initializer_list<int> numbers, std::function<void(int)> onSignal)
    : m_onSignal(std::move(onSignal))
{
    sigset_t set;
    sigemptyset(&set);
    for (const int number : numbers)
        sigaddset(&set, number);
    m_fd.reset(signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
    if (!m_fd)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readSignals(); });
}

SignalNotifier::~SignalNotifier()
{
    m_notifier.reset();  // before the descriptor it watches closes
}

void SignalNotifier::readSignals()
{
    signalfd_siginfo info{};
    while (::read(m_fd.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        m_onSignal(static_cast<int>(info.ssi_signo));
}

TerminationNotifier::TerminationNotifier(std::function<void(int)> onSignal)
    : SignalNotifier({SIGTERM, SIGINT, SIGHUP}, std::move(onSignal))
{
}

ReloadNotifier::ReloadNotifier(std::function<void(int)> onSignal)
    : SignalNotifier({SIGUSR1}, std::move(onSignal))
{
}

}  // namespace tidewire
