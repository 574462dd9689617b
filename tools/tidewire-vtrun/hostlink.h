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

    // Types keys into the terminal: they go to the program but do not count as replies.
    void typeKeys(vt::Terminal& terminal, std::string_view keys);

    // Bytes for the program, taken (and cleared) by the caller.
    std::string takeOutgoing();
    // Replies since the last call, taken for a dump.
    std::string takeReplies();

private:
    std::string m_outgoing;
    std::string m_replies;
    bool m_typing = false;
};

}  // namespace tidewire::vtrun
