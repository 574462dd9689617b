// PtyReader: see ptyreader.h.
#include "tools/tidewire-vtrun/ptyreader.h"

#include <poll.h>
#include <utility>

namespace tidewire::vtrun {

PtyReader::PtyReader(PtyChild& child)
    : m_child(child), m_thread([this] { run(); })
{
}

PtyReader::~PtyReader()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_roomFreed.notify_all();
    m_thread.join();
}

std::string PtyReader::take(bool& ended)
{
    m_wake.take();
    std::string bytes;
    {
        std::lock_guard lock(m_mutex);
        bytes = std::exchange(m_queue, {});
        ended = m_ended;
    }
    m_roomFreed.notify_all();
    return bytes;
}

void PtyReader::run()
{
    std::string chunk;
    while (true) {
        {
            std::unique_lock lock(m_mutex);
            m_roomFreed.wait(lock, [this] { return m_stop || m_queue.size() < kMaxQueued; });
            if (m_stop) return;
        }
        // Short polls, so a stop request is seen soon even when the program is silent.
        pollfd pfd{m_child.fd(), POLLIN, 0};
        if (poll(&pfd, 1, 100) <= 0) continue;
        chunk.clear();
        const PtyChild::ReadResult result = m_child.read(chunk);
        if (result == PtyChild::ReadResult::Nothing) continue;
        bool wasEmpty = false;
        {
            std::lock_guard lock(m_mutex);
            wasEmpty = m_queue.empty();
            m_queue += chunk;
            m_ended = result == PtyChild::ReadResult::Ended;
        }
        if (wasEmpty || result == PtyChild::ReadResult::Ended) m_wake.set();
        if (result == PtyChild::ReadResult::Ended) return;
    }
}

}  // namespace tidewire::vtrun
