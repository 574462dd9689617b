// Replays a recording into a fresh terminal: output is written, keys are typed, and at each dump
// point the screen is dumped, exactly as the live run saw it.
#pragma once

#include "components/vt220/emulator/terminal.h"
#include "tools/tidewire-vtrun/recording.h"

#include <functional>
#include <string>

namespace tidewire::vtrun {

// The terminal's settings for a run: a VT220 as it leaves the factory (Return sends CR), with the
// size, level and answerback of the set-up.
vt::Settings runSettings(const RunSetup& setup);

using DumpHandler = std::function<void(const std::string& name, const std::string& dump)>;

void replay(const Recording& recording, const DumpHandler& onDump);

}  // namespace tidewire::vtrun
