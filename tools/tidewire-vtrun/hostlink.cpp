// HostLink: see hostlink.h.
#include "tools/tidewire-vtrun/hostlink.h"

#include <utility>

namespace tidewire::vtrun {

void HostLink::sendToHost(std::string_view bytes)
{
    m_outgoing += bytes;
    (m_typing ? m_typed : m_replies) += bytes;
}

std::string HostLink::typeKeys(vt::Terminal& terminal, std::string_view keys)
{
    m_typing = true;
    terminal.typeBytes(keys);
    m_typing = false;
    return std::exchange(m_typed, {});
}

std::string HostLink::pressKey(vt::Terminal& terminal, vt::Key key, vt::Modifiers mods)
{
    m_typing = true;
    terminal.keyPress(key, mods);
    m_typing = false;
    return std::exchange(m_typed, {});
}

std::string HostLink::takeOutgoing()
{
    return std::exchange(m_outgoing, {});
}

std::string HostLink::takeReplies()
{
    return std::exchange(m_replies, {});
}

}  // namespace tidewire::vtrun
