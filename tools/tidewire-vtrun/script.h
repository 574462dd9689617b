// Scripts that drive a program through the terminal, one command a line:
//
//   # a comment
//   answerback A^M   the terminal's answerback (set-up, so it holds from the start wherever it is)
//   level vt220-8    the terminal's level (set-up, like answerback)
//   quiet 400        output counts as finished after 400 ms without any (default 300)
//   limit 20000      but wait at most this long for it (default 10000 ms)
//   type 1\r         types the bytes (escaped as bytetext.h says), then waits for quiet output
//   key Shift+F6     presses a DEC key (named as in keyboard.h: Up, PF1, Kp5, F10...), with
//                    Shift+, Ctrl+ or Alt+ before it as held, then waits for quiet output
//   wait 1500        pumps for this long, whatever comes
//   dump menu        writes the screen to OUTDIR/NN-menu.txt, NN counting the dumps from 01
//
// Before the first command the tool waits for the program's first output to go quiet.
#pragma once

#include "components/vt220/emulator/terminal.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewire::vtrun {

struct ScriptStep {
    enum class Kind { Answerback, Level, Quiet, Limit, Type, Key, Wait, Dump };
    Kind kind = Kind::Wait;
    int number = 0;    // milliseconds for Quiet, Limit and Wait
    std::string text;  // the bytes for Type, the name for Dump, the text for Answerback
    vt::Key key = vt::Key::Return;
    vt::Modifiers mods;
    vt::Emulation level = vt::Emulation::VT220_7Bit;
};

// Parses a script; nullopt and `error` ("line 3: ...") when a line is wrong.
std::optional<std::vector<ScriptStep>> parseScript(std::string_view text, std::string& error);

}  // namespace tidewire::vtrun
