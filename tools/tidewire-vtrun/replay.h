// Replays a recording into a fresh terminal: output is written, keys are typed, and at each dump
// point the screen is dumped, exactly as the live run saw it.
#pragma once

#include "components/vt220/emulator/terminal.h"
#include "tools/tidewire-vtrun/recording.h"

#include <functional>
#include <string>

namespace tidewire::vtrun {

// The set-up the tool runs a program in: defaults, with the given size and level.
vt::Settings runSettings(int cols, int rows, vt::Emulation level);

using DumpHandler = std::function<void(const std::string& name, const std::string& dump)>;

void replay(const Recording& recording, const DumpHandler& onDump);

}  // namespace tidewire::vtrun
