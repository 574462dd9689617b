// The port's write queue: blocks with deadlines, drained on write readiness.
#include "server/serial/portwritequeue.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>

PortWriteQueue::PortWriteQueue(const tidewire::TtyDevice& device, DWORD timeoutMs, DropHandler onDrop)
    : m_device(device), m_timeout(timeoutMs), m_onDrop(std::move(onDrop)),
      m_writable(std::make_unique<QSocketNotifier>(device.fd(), QSocketNotifier::Write))
{
    m_writable->setEnabled(false);
    connect(m_writable.get(), &QSocketNotifier::activated, this, [this] { drain(); });
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] { expire(); });
}

PortWriteQueue::~PortWriteQueue() = default;

int PortWriteQueue::write(const BYTE* bytes, UINT count)
{
    if (count == 0)
        return 0;
    UINT done = 0;
    if (m_blocks.empty()) {
        const int error = writeNow(bytes, count, done);
        if (error != 0)
            return error;
        if (done == count) {
            m_episode = false;  // the device takes bytes again
            return 0;
        }
    }
    const UINT rest = count - done;
    if (m_bytes + rest > kCapacity) {
        report({done, count, ENOBUFS});
        return 0;
    }
    // The time-out of a write: 1 ms per byte plus the constant, from now; and a block can't go
    // out before the one ahead of it.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(count) + m_timeout;
    if (!m_blocks.empty())
        deadline = std::max(deadline, m_blocks.back().deadline);
    m_blocks.push_back({std::vector<BYTE>(bytes + done, bytes + count), 0, deadline});
    m_bytes += rest;
    rearm();
    return 0;
}

// Writes until the device takes no more: 0 (with `done` bytes gone), or the errno of a failure.
int PortWriteQueue::writeNow(const BYTE* bytes, UINT count, UINT& done) const
{
    while (done < count) {
        const ssize_t n = m_device.writeSome(bytes + done, count - done);
        if (n > 0) {
            done += static_cast<UINT>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EAGAIN)
            return 0;
        return errno;
    }
    return 0;
}

void PortWriteQueue::drain()
{
    while (!m_blocks.empty()) {
        Block& head = m_blocks.front();
        UINT done = 0;
        const UINT left = static_cast<UINT>(head.bytes.size() - head.written);
        const int error = writeNow(head.bytes.data() + head.written, left, done);
        head.written += done;
        m_bytes -= done;
        if (error != 0) {
            // The device is gone or broken: nothing queued can reach it any more.
            dropHead(error);
            m_bytes = 0;
            m_blocks.clear();
            break;
        }
        if (done < left)
            break;  // the device takes no more for now
        m_blocks.pop_front();
        if (m_blocks.empty())
            m_episode = false;  // the device has taken everything: a later drop is news again
    }
    rearm();
}

void PortWriteQueue::expire()
{
    const Clock::time_point now = Clock::now();
    while (!m_blocks.empty() && m_blocks.front().deadline <= now)
        dropHead(0);
    rearm();
}

void PortWriteQueue::dropHead(int error)
{
    const Block& head = m_blocks.front();
    report({static_cast<UINT>(head.written), static_cast<UINT>(head.bytes.size()), error});
    m_bytes -= head.bytes.size() - head.written;
    m_blocks.pop_front();
}

// Reported after the current step, so that a box with its own event loop finds the queue whole.
void PortWriteQueue::report(const Drop& drop)
{
    if (std::exchange(m_episode, true))
        return;
    QMetaObject::invokeMethod(this, [this, drop] {
        if (m_onDrop)
            m_onDrop(drop);
    }, Qt::QueuedConnection);
}

void PortWriteQueue::rearm()
{
    m_writable->setEnabled(!m_blocks.empty());
    if (m_blocks.empty()) {
        m_deadline.stop();
        return;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_blocks.front().deadline - Clock::now());
    m_deadline.start(std::max<std::chrono::milliseconds>(left, std::chrono::milliseconds(0)));
}
