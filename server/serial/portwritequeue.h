// The bytes written to a port that its device has not taken yet: a bounded queue of blocks, drained
// whenever the port becomes writable, so that no writer ever waits for a device that has stopped
// reading (hardware flow held off, a wedged board).
//
// Each block keeps the deadline its write time-out gives it when it is queued (1 ms per byte plus
// the constant, and never before the block ahead of it): what the device has not taken by then is
// dropped. Bytes that do not fit into the queue are dropped at once. The first drop of an episode
// is reported; further drops of the same episode are not. The episode ends when the device has
// taken everything queued. A write that fails outright ends the queue's contents and is reported
// as well. Runs on the thread that created it (the GUI thread).
#pragma once

#include "platform/base/wintypes.h"
#include "platform/serial/ttydevice.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

class PortWriteQueue : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kCapacity = 65536;  // bytes

    // What was dropped: `written` of the block's `count` bytes had gone out. `error` is the
    // errno of a write that failed, 0 for a time-out, ENOBUFS for a full queue.
    struct Drop {
        UINT written = 0;
        UINT count = 0;
        int error = 0;
    };
    using DropHandler = std::function<void(const Drop&)>;

    // `device` must stay open for the queue's lifetime.
    PortWriteQueue(const tidewire::TtyDevice& device, DWORD timeoutMs, DropHandler onDrop);
    ~PortWriteQueue() override;
    PortWriteQueue(const PortWriteQueue&) = delete;
    PortWriteQueue& operator=(const PortWriteQueue&) = delete;

    // Writes what the device takes at once when nothing waits, and queues the rest behind what
    // waits. 0, or the errno of a write that failed at once (nothing is queued then).
    int write(const BYTE* bytes, UINT count);
    bool empty() const { return m_blocks.empty(); }
    std::size_t size() const { return m_bytes; }
    // True between a drop and the moment the device has taken everything queued.
    bool inEpisode() const { return m_episode; }

private:
    struct Block {
        std::vector<BYTE> bytes;
        std::size_t written = 0;
        Clock::time_point deadline;
    };

    int writeNow(const BYTE* bytes, UINT count, UINT& done) const;
    void drain();
    void expire();
    void dropHead(int error);
    void report(const Drop& drop);
    void rearm();

    const tidewire::TtyDevice& m_device;
    const std::chrono::milliseconds m_timeout;
    DropHandler m_onDrop;
    std::deque<Block> m_blocks;
    std::size_t m_bytes = 0;  // unwritten bytes in m_blocks
    bool m_episode = false;
    std::unique_ptr<QSocketNotifier> m_writable;
    QTimer m_deadline;
};
