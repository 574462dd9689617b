// The parser thread, the writer's two ways (queue or parse at once) and the locked access.
#include "components/vt220/terminalfeed.h"

namespace tidewire::vt220 {

TerminalFeed::TerminalFeed(vt::Terminal& terminal) : m_terminal(terminal)
{
}

void TerminalFeed::stop()
{
    {
        std::lock_guard queue(m_queueLock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool TerminalFeed::write(std::string_view bytes)
{
    if (bytes.empty())
        return true;
    if (bytes.size() <= kParseAtOnceBytes) {
        // The parser thread takes a write only while it holds the terminal's lock: holding it with
        // nothing queued, no earlier byte can be waiting.
        std::unique_lock terminal(m_terminalLock, std::try_to_lock);
        if (terminal.owns_lock()) {
            std::lock_guard queue(m_queueLock);
            if (m_queue.empty()) {
                m_terminal.write(bytes);
                return true;
            }
        }
    }
    bool parseHere = false;
    {
        std::lock_guard queue(m_queueLock);
        m_queue.emplace_back(bytes);
        m_queuedBytes += bytes.size();
        parseHere = m_queuedBytes > kQueueLimit || m_stop;
        if (!m_thread.joinable() && !parseHere)
            m_thread = std::thread([this] { run(); });
    }
    if (parseHere) {
        std::lock_guard terminal(m_terminalLock);
        parseQueued();
        return true;
    }
    m_wake.notify_one();
    return false;
}

// Takes the first queued write; the caller holds the terminal's lock.
bool TerminalFeed::takeNext(std::string& next)
{
    std::lock_guard queue(m_queueLock);
    if (m_queue.empty())
        return false;
    next = std::move(m_queue.front());
    m_queue.pop_front();
    m_queuedBytes -= next.size();
    return true;
}

void TerminalFeed::parseQueued()
{
    std::string next;
    while (takeNext(next))
        m_terminal.write(next);
}

void TerminalFeed::run()
{
    std::string next;
    for (;;) {
        {
            std::unique_lock queue(m_queueLock);
            m_wake.wait(queue, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
        }
        bool parsed = false;
        {
            std::lock_guard terminal(m_terminalLock);
            // Gone meanwhile when an access or an overfull write parsed it first.
            if (takeNext(next)) {
                m_terminal.write(next);
                parsed = true;
            }
        }
        if (parsed && m_parsed)
            m_parsed();
    }
}

TerminalFeed::Access::Access(TerminalFeed& feed, bool parseQueued) : m_feed(feed)
{
    m_feed.m_terminalLock.lock();
    if (m_feed.m_depth++ > 0 || !parseQueued)
        return;
    bool queued = false;
    {
        std::lock_guard queue(m_feed.m_queueLock);
        queued = !m_feed.m_queue.empty();
    }
    if (!queued)
        return;
    m_feed.parseQueued();
    if (m_feed.m_parsed)
        m_feed.m_parsed();
}

TerminalFeed::Access::~Access()
{
    --m_feed.m_depth;
    m_feed.m_terminalLock.unlock();
}

}  // namespace tidewire::vt220
