// Load mode: the pattern at a steady rate (paced in 10 ms steps) or as fast as the pty takes it.
// Bytes from the port are read and dropped, so the way back never blocks.
#include "tools/tidewire-devsim/modes.h"
#include "tools/tidewire-devsim/pattern.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace devsim {

namespace {

using Clock = std::chrono::steady_clock;

// Once everything is sent, the port must have read it all at this many 50 ms looks in a row.
constexpr int kIdleChecksToFinish = 4;

// How many bytes may go out now: everything for max, otherwise what the rate allows so far.
std::uint64_t allowance(const Options& o, Clock::time_point start, std::uint64_t sent)
{
    std::uint64_t limit = o.bytes ? o.bytes : UINT64_MAX;
    if (o.rate) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        limit = std::min<std::uint64_t>(limit, static_cast<std::uint64_t>(us) * o.rate / 1000000 + 1);
    }
    return limit > sent ? limit - sent : 0;
}

void drainInput(int fd)
{
    char sink[4096];
    while (read(fd, sink, sizeof sink) > 0) {
    }
}

}  // namespace

int runLoad(const Options& options, PtyDevice& device, const SignalWatch& signals)
{
    const Pattern pattern(options.pattern);
    std::vector<char> chunk(64 * 1024);
    std::uint64_t sent = 0;
    int idleChecks = 0;  // bytes pass through the pty's flip buffer first, so one empty look is not enough
    const Clock::time_point start = Clock::now();
    for (;;) {
        const bool done = options.bytes && sent >= options.bytes;
        idleChecks = done && device.pendingForPort() == 0 ? idleChecks + 1 : 0;
        if (idleChecks > kIdleChecksToFinish) {
            std::fprintf(stderr, "tidewire-devsim: sent %llu bytes\n", static_cast<unsigned long long>(sent));
            return 0;
        }
        const std::uint64_t may = done ? 0 : allowance(options, start, sent);
        const short events = static_cast<short>(POLLIN | (may ? POLLOUT : 0));
        pollfd fds[2] = {{device.fd(), events, 0}, {signals.fd(), POLLIN, 0}};
        const int wait = may ? -1 : (done ? 50 : 10);
        if (poll(fds, 2, wait) < 0 && errno != EINTR)
            return 1;
        if ((fds[1].revents & POLLIN) && signals.stopRequested())
            return 0;
        if (fds[0].revents & POLLIN)
            drainInput(device.fd());
        if (may && (fds[0].revents & POLLOUT)) {
            const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(may, chunk.size()));
            pattern.fill(sent, chunk.data(), size);
            const ssize_t n = write(device.fd(), chunk.data(), size);
            if (n > 0)
                sent += static_cast<std::uint64_t>(n);
        }
    }
}

}  // namespace devsim
