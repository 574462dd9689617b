// Event over an eventfd: its counter is the flag, and reading it resets it.
#include "platform/base/event.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tidewire {

Event::Event() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void Event::set() noexcept
{
    setEvent(m_fd.get());
}

bool Event::take() noexcept
{
    return takeEvent(m_fd.get());
}

bool Event::wait(std::chrono::nanoseconds timeout) const noexcept
{
    return waitForEvent(m_fd.get(), timeout);
}

void setEvent(int handle) noexcept
{
    const std::uint64_t one = 1;
    while (::write(handle, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool takeEvent(int handle) noexcept
{
    std::uint64_t count = 0;
    ssize_t n;
    while ((n = ::read(handle, &count, sizeof count)) < 0 && errno == EINTR) {
    }
    return n == static_cast<ssize_t>(sizeof count) && count > 0;
}

bool waitForEvent(int handle, std::chrono::nanoseconds timeout) noexcept
{
    const auto ns = std::max<std::chrono::nanoseconds::rep>(timeout.count(), 0);
    const timespec limit {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    pollfd ready {handle, POLLIN, 0};
    return ::ppoll(&ready, 1, &limit, nullptr) > 0;
}

}  // namespace tidewire
