// The windowed run: the same program, pty and terminal as a headless run, shown in the terminal
// control's widget (DEC medium font) for trying by hand. Output is read as it comes and painted
// at most once per frame, so the program never waits on the screen; keys typed into the window
// go to the program. The window closes when the program ends.
#pragma once

#include "components/vt220/emulator/terminal.h"
#include "tools/tidewire-vtrun/hostlink.h"
#include "tools/tidewire-vtrun/ptychild.h"
#include "tools/tidewire-vtrun/recording.h"

namespace tidewire::vtrun {

// Runs the event loop until the program has ended and its last output is painted; returns the
// program's exit status. A QApplication must exist. With `stats`, prints to standard error how
// many bytes came, in how long, and how many times the window was painted.
int runWindow(PtyChild& child, vt::Terminal& terminal, HostLink& link, RecordingWriter* recorder,
              bool stats);

}  // namespace tidewire::vtrun
