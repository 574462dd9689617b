// The benchmark's pty: raw, slave kept open, master written with poll() for room.
#include "bench/relay/device.h"
#include "platform/serial/pty.h"
#include "bench/relay/stream.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace bench {

Device::Device(const std::string& prefix)
{
    tidewire::RawPty pty;
    if (!tidewire::openRawPty(pty))
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    m_master = pty.master;
    m_slaveKeeper = pty.slaveKeeper;
    m_slavePath = pty.slavePath;
    std::filesystem::create_directories(prefix + "/ports");
    std::filesystem::create_symlink(m_slavePath, prefix + "/ports/COM1");
}

Device::~Device()
{
    stopTrickle();
    close(m_master);
    close(m_slaveKeeper);
}

void Device::dropInput()
{
    char sink[4096];
    while (read(m_master, sink, sizeof sink) > 0) {
    }
}

void Device::writeAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(m_master, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        pollfd p {m_master, POLLOUT | POLLIN, 0};
        poll(&p, 1, 100);
        if (p.revents & POLLIN)
            dropInput();
    }
}

std::uint64_t Device::feedFor(double seconds)
{
    constexpr std::size_t kChunk = 64 * 1024;
    const PatternTable table(kChunk);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::uint64_t sent = 0;
    while (std::chrono::steady_clock::now() < end) {
        const ssize_t n = write(m_master, table.at(sent), kChunk);
        if (n > 0) {
            sent += static_cast<std::uint64_t>(n);
            continue;
        }
        pollfd p {m_master, POLLOUT | POLLIN, 0};
        poll(&p, 1, 10);
        if (p.revents & POLLIN)
            dropInput();
    }
    return sent;
}

void Device::trickle(std::uint64_t offset, std::uint64_t count, double perSecond, std::int64_t* writtenNs)
{
    prctl(PR_SET_TIMERSLACK, 1UL);  // the schedule is in tens of microseconds
    const auto period = std::chrono::duration<double>(1.0 / perSecond);
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t k = 0; k < count; ++k) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::nanoseconds>(period * double(k)));
        const char byte = static_cast<char>(patternByte(offset + k));
        writtenNs[k] = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch()).count();
        writeAll(&byte, 1);
    }
}

void Device::startTrickle(int intervalMs)
{
    stopTrickle();
    m_trickling = true;
    m_trickle = std::thread([this, intervalMs] {
        const char sync = static_cast<char>(kSyncByte);
        while (m_trickling) {
            writeAll(&sync, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
        }
    });
}

void Device::stopTrickle()
{
    m_trickling = false;
    if (m_trickle.joinable())
        m_trickle.join();
}

}  // namespace bench
