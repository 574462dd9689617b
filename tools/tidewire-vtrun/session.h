// A live run: a program on a pty, its output through the terminal, the terminal's replies and
// typed keys back to it, everything optionally recorded. The pumps run until the output has been
// quiet for a while, a time has passed, or the program has ended.
#pragma once

#include "components/vt220/emulator/terminal.h"
#include "tools/tidewire-vtrun/hostlink.h"
#include "tools/tidewire-vtrun/ptychild.h"
#include "tools/tidewire-vtrun/recording.h"

#include <chrono>
#include <string>
#include <string_view>

namespace tidewire::vtrun {

class Session {
public:
    Session(PtyChild& child, vt::Terminal& terminal, HostLink& link, RecordingWriter* recorder)
        : m_child(child), m_terminal(terminal), m_link(link), m_recorder(recorder) {}

    bool running() const { return m_running; }

    // Pumps until no output came for `quietMs`, at most `limitMs`; true if output came.
    // Returns at once when the program has ended.
    bool pumpUntilQuiet(int quietMs, int limitMs);
    void pumpFor(int ms);
    void pumpUntilEnd();

    void type(std::string_view keys);
    void press(vt::Key key, vt::Modifiers mods);
    // The screen now, with the replies since the previous dump; marks the recording.
    std::string dump(std::string_view name);

private:
    using Clock = std::chrono::steady_clock;
    // One poll of at most `timeoutMs`; true if output came.
    bool pumpOnce(int timeoutMs);
    void flushOutgoing();

    PtyChild& m_child;
    vt::Terminal& m_terminal;
    HostLink& m_link;
    RecordingWriter* m_recorder;
    std::string m_outgoing;
    bool m_running = true;
};

}  // namespace tidewire::vtrun
