// The terminal's side towards the program: bytes the terminal sends wait here until they are
// written to the program, and its replies (not the typed keys) are kept apart for the next dump.
#pragma once

#include "components/vt220/emulator/terminal.h"

#include <string>
#include <string_view>

namespace tidewire::vtrun {

class HostLink : public vt::TerminalEvents {
public:
    void sendToHost(std::string_view bytes) override;

    // Types bytes, or presses a DEC key, on the terminal's keyboard. What that sends goes to the
    // program but does not count as a reply; it is also returned (a locked keyboard sends nothing).
    std::string typeKeys(vt::Terminal& terminal, std::string_view keys);
    std::string pressKey(vt::Terminal& terminal, vt::Key key, vt::Modifiers mods);

    // Bytes for the program, taken (and cleared) by the caller.
    std::string takeOutgoing();
    // Replies since the last call, taken for a dump.
    std::string takeReplies();

private:
    std::string m_outgoing;
    std::string m_replies;
    std::string m_typed;
    bool m_typing = false;
};

}  // namespace tidewire::vtrun
