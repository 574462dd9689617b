// The parser thread, the writer's two ways (queue or parse at once), drain and the locked views.
#include "components/vt220/terminalfeed.h"

#include <utility>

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
    if (bytes.empty() || (bytes.size() <= kParseAtOnceBytes && parsedAtOnce(bytes)))
        return true;
    return queue(std::string(bytes));
}

bool TerminalFeed::take(std::string&& bytes)
{
    if (bytes.empty() || (bytes.size() <= kParseAtOnceBytes && parsedAtOnce(bytes)))
        return true;
    return queue(std::move(bytes));
}

bool TerminalFeed::parsedAtOnce(std::string_view bytes)
{
    // The parser thread takes a write only while it holds the terminal's lock: holding it with
    // nothing queued, no earlier byte can be waiting.
    std::unique_lock terminal(m_terminalLock, std::try_to_lock);
    if (!terminal.owns_lock())
        return false;
    std::lock_guard queue(m_queueLock);
    if (!m_queue.empty())
        return false;
    m_terminal.write(bytes);
    return true;
}

bool TerminalFeed::queue(std::string&& bytes)
{
    bool parseHere = false;
    bool wake = false;
    {
        std::lock_guard queue(m_queueLock);
        m_queuedBytes += bytes.size();
        m_queue.push_back(std::move(bytes));
        parseHere = m_queuedBytes > kQueueLimit || m_stop;
        if (!m_thread.joinable() && !parseHere)
            m_thread = std::thread([this] { run(); });
        // A parser at work looks at the queue again before it sleeps: only a sleeping one is woken.
        wake = std::exchange(m_parserWaiting, false);
    }
    if (parseHere) {
        std::lock_guard terminal(m_terminalLock);
        parseQueued();
        return true;
    }
    if (wake)
        m_wake.notify_one();
    return false;
}

bool TerminalFeed::drain()
{
    bool parsed = false;
    {
        std::lock_guard terminal(m_terminalLock);
        parsed = parseQueued();
    }
    if (parsed && m_parsed)
        m_parsed();
    return parsed;
}

TerminalFeed::Access TerminalFeed::access()
{
    std::unique_lock terminal(m_terminalLock);
    if (parseQueued() && m_parsed)
        m_parsed();
    return Access(m_terminal, std::move(terminal));
}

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

bool TerminalFeed::parseQueued()
{
    std::string next;
    bool parsed = false;
    while (takeNext(next)) {
        m_terminal.write(next);
        parsed = true;
    }
    return parsed;
}

void TerminalFeed::run()
{
    std::string next;
    for (;;) {
        {
            std::unique_lock queue(m_queueLock);
            while (!m_stop && m_queue.empty()) {
                m_parserWaiting = true;
                m_wake.wait(queue);
            }
            m_parserWaiting = false;
            if (m_stop)
                return;
        }
        bool parsed = false;
        {
            std::lock_guard terminal(m_terminalLock);
            // Gone meanwhile when a drain or an overfull write parsed it first.
            if (takeNext(next)) {
                m_terminal.write(next);
                parsed = true;
            }
        }
        if (parsed && m_parsed)
            m_parsed();
    }
}

}  // namespace tidewire::vt220
