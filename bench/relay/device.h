// The device side of the benchmark: a raw pty linked as COM1 of a prefix, written by the harness.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace bench {

class Device {
public:
    explicit Device(const std::string& prefix);  // throws on failure
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& slavePath() const { return m_slavePath; }
    int fd() const { return m_master; }

    // Writes all of the bytes (waiting for room), dropping what the relay sends back meanwhile.
    void writeAll(const char* data, std::size_t size);
    // Writes the pattern from offset 0 as fast as the pty takes it for `seconds`; returns the
    // count written.
    std::uint64_t feedFor(double seconds);

    // Pattern bytes from `offset` on, one write of one byte each at `perSecond` bytes a second,
    // `count` of them; the time of each write goes into writtenNs.
    void trickle(std::uint64_t offset, std::uint64_t count, double perSecond, std::int64_t* writtenNs);

    // Sync bytes every `intervalMs` on a thread of their own until stopTrickle().
    void startTrickle(int intervalMs);
    void stopTrickle();

    void dropInput();

private:
    int m_master = -1;
    int m_slaveKeeper = -1;
    std::string m_slavePath;
    std::atomic<bool> m_trickling {false};
    std::thread m_trickle;
};

}  // namespace bench
