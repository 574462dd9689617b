// Command line of tidewire-devsim: which COM port, which prefix, demo or load mode and its feed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace devsim {

struct Options {
    std::string com = "COM1";
    std::string prefix;               // empty: the prefix of the environment
    bool load = false;                // false: the demo screen
    std::string pattern = "seq";      // "seq" or "file:PATH"
    std::uint64_t rate = 0;           // bytes per second; 0 means as fast as the pty takes them
    std::uint64_t bytes = 0;          // 0 means until stopped
    bool help = false;                // --help or -h: print the usage and do nothing else
};

// Parses argv; on bad input returns nothing and fills `error` with a line for the user.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);

extern const char* const kUsage;

}  // namespace devsim
