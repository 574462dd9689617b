// Session: see session.h.
#include "tools/tidewire-vtrun/session.h"

#include "tools/tidewire-vtrun/screendump.h"

#include <algorithm>
#include <poll.h>

namespace tidewire::vtrun {

bool Session::pumpOnce(int timeoutMs)
{
    if (!m_running) return false;
    pollfd pfd{m_child.fd(), short(POLLIN | (m_outgoing.empty() ? 0 : POLLOUT)), 0};
    if (poll(&pfd, 1, timeoutMs) <= 0) return false;
    if (pfd.revents & POLLOUT) flushOutgoing();
    if (!(pfd.revents & (POLLIN | POLLHUP | POLLERR))) return false;
    std::string bytes;
    if (m_child.read(bytes) == PtyChild::ReadResult::Ended) {
        m_running = false;
        return false;
    }
    if (bytes.empty()) return false;
    if (m_recorder) m_recorder->output(bytes);
    m_terminal.write(bytes);
    flushOutgoing();
    return true;
}

void Session::flushOutgoing()
{
    m_outgoing += m_link.takeOutgoing();
    m_child.write(m_outgoing);
}

bool Session::pumpUntilQuiet(int quietMs, int limitMs)
{
    const auto start = Clock::now();
    const auto limit = start + std::chrono::milliseconds(limitMs);
    auto quietFrom = start;
    bool any = false;
    while (m_running) {
        const auto now = Clock::now();
        const auto quietEnd = quietFrom + std::chrono::milliseconds(quietMs);
        if (now >= quietEnd || now >= limit) break;
        const auto wait = std::min(quietEnd, limit) - now;
        const int waitMs =
            int(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) + 1;
        if (pumpOnce(waitMs)) {
            any = true;
            quietFrom = Clock::now();
        }
    }
    return any;
}

void Session::pumpFor(int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (m_running) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) break;
        pumpOnce(int(left.count()));
    }
}

void Session::pumpUntilEnd()
{
    while (m_running) pumpOnce(1000);
}

// The recording keeps the bytes the keys sent, so a replay types exactly those.
void Session::type(std::string_view keys)
{
    const std::string sent = m_link.typeKeys(m_terminal, keys);
    if (m_recorder) m_recorder->keys(sent);
    flushOutgoing();
}

void Session::press(vt::Key key, vt::Modifiers mods)
{
    const std::string sent = m_link.pressKey(m_terminal, key, mods);
    if (m_recorder) m_recorder->keys(sent);
    flushOutgoing();
}

std::string Session::dump(std::string_view name)
{
    if (m_recorder) m_recorder->dump(name);
    return dumpScreen(m_terminal, m_link.takeReplies());
}

}  // namespace tidewire::vtrun
