// vtbench-screen [--utf-8] STREAM [PASSES]: the parser and screen alone (no pty, no widget), in
// the dec encoding or (--utf-8) the utf-8 one. Writes the stream into a terminal in 4 KiB
// pieces, as reads from a pty come, clearing the damage every 64 KiB as a painter would once per
// frame; repeats for at least a second (or exactly PASSES times, for instruction counts under
// callgrind) and prints the throughput.
#include "components/vt220/emulator/terminal.h"
#include "platform/base/commandline.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    const char* const usage = "usage: vtbench-screen [--utf-8] STREAM [PASSES]\n";
    if (const int status = tidewire_standard_option(argc, argv, "vtbench-screen", usage); status >= 0)
        return status;
    tidewire::vt::Settings settings;
    if (argc > 1 && std::string(argv[1]) == "--utf-8") {
        settings.encoding = tidewire::vt::Encoding::Utf8;
        --argc;
        ++argv;
    }
    if (argc > 1 && tidewire_is_option(argv[1])) return tidewire_unknown_option("vtbench-screen", argv[1], usage);
    const int passes = argc == 3 ? std::atoi(argv[2]) : 0;
    if (argc < 2 || argc > 3 || (argc == 3 && passes <= 0))
        return tidewire_usage_error("vtbench-screen", "a STREAM and a number of PASSES above 0", usage);
    std::ifstream in(argv[1], std::ios::binary);
    const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "vtbench-screen: cannot read %s\n", argv[1]);
        return 1;
    }
    if (stream.empty()) {
        std::fprintf(stderr, "vtbench-screen: %s is empty\n", argv[1]);
        return 1;
    }
    constexpr std::size_t kRead = 4096;
    constexpr std::size_t kFrame = 65536;
    using Clock = std::chrono::steady_clock;
    tidewire::vt::Terminal terminal(settings);
    std::size_t bytes = 0;
    const auto start = Clock::now();
    double seconds = 0;
    int done = 0;
    do {
        for (std::size_t at = 0; at < stream.size(); at += kRead) {
            terminal.write(stream.data() + at, std::min(kRead, stream.size() - at));
            if ((at + kRead) % kFrame == 0) terminal.clearDamage();
        }
        bytes += stream.size();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ++done;
    } while (passes > 0 ? done < passes : seconds < 1.0);
    std::printf("%.1f\n", double(bytes) / (1 << 20) / seconds);
    return 0;
}
