// The command line of tidewire-vtrun.
#pragma once

#include "tools/tidewire-vtrun/recording.h"

#include <optional>
#include <string>
#include <vector>

namespace tidewire::vtrun {

struct Options {
    RunSetup setup;
    bool dumpAtEnd = false;
    int quietDumpMs = 0;      // dump whenever output has been quiet this long (0: never)
    std::string scriptFile;
    std::string outDir;       // empty: dumps go to standard output
    std::string recordFile;
    std::string replayFile;
    bool window = false;      // show the terminal's widget (only when built with it)
    bool stats = false;       // window: print bytes, time and paints at the end
    std::vector<std::string> program;
};

extern const char* const kUsage;

// nullopt and `error` for a bad command line.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);

}  // namespace tidewire::vtrun
