// Demo mode: the screen at start and whole again on 0x17, a new log line and clock each second,
// and every byte from the port shown. Output waits in a bounded queue; what a full pty cannot
// take is dropped whole, as a serial line nobody listens to loses it.
#include "tools/tidewire-devsim/demoscreen.h"
#include "tools/tidewire-devsim/modes.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace devsim {

namespace {

constexpr std::size_t kQueueLimit = 64 * 1024;

class Output {
public:
    explicit Output(int fd) : m_fd(fd) {}
    void queue(const std::string& bytes)
    {
        if (m_pending.size() + bytes.size() <= kQueueLimit)
            m_pending += bytes;
    }
    bool waiting() const { return !m_pending.empty(); }
    void flush()
    {
        while (!m_pending.empty()) {
            const ssize_t n = write(m_fd, m_pending.data(), m_pending.size());
            if (n <= 0)
                return;  // the pty is full; retried when it has room
            m_pending.erase(0, static_cast<std::size_t>(n));
        }
    }

private:
    int m_fd;
    std::string m_pending;
};

}  // namespace

int runDemo(const Options& options, PtyDevice& device, const SignalWatch& signals)
{
    DemoScreen screen(options.com);
    Output output(device.fd());
    output.queue(screen.fullRedraw(std::time(nullptr)));
    std::time_t shown = std::time(nullptr);
    for (;;) {
        output.flush();
        const auto now = std::chrono::system_clock::now();
        const auto nextSecond = std::chrono::ceil<std::chrono::seconds>(now + std::chrono::milliseconds(1));
        const int wait = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(nextSecond - now).count());
        pollfd fds[2] = {{device.fd(), static_cast<short>(POLLIN | (output.waiting() ? POLLOUT : 0)), 0},
                         {signals.fd(), POLLIN, 0}};
        if (poll(fds, 2, wait) < 0 && errno != EINTR)
            return 1;
        if ((fds[1].revents & POLLIN) && signals.stopRequested())
            return 0;
        if (fds[0].revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = read(device.fd(), buffer, sizeof buffer);
            if (n > 0) {
                output.queue(screen.received(buffer, static_cast<std::size_t>(n)));
                if (std::memchr(buffer, 0x17, static_cast<std::size_t>(n)))
                    output.queue(screen.fullRedraw(std::time(nullptr)));
            }
        }
        if (const std::time_t t = std::time(nullptr); t != shown) {
            shown = t;
            output.queue(screen.tick(t));
        }
    }
}

}  // namespace devsim
