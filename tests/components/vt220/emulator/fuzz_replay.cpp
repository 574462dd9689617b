// Replays every file of the fuzz corpus folders named on the command line through the fuzz
// driver; fails when one breaks an invariant (a crash fails it anyway).
#include "tests/components/vt220/emulator/fuzz_input.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    int failures = 0;
    int runs = 0;
    for (int a = 1; a < argc; ++a) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(argv[a], ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ++runs;
            if (!tidewire::vt::test::runFuzzInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {
                std::fprintf(stderr, "invariant broken by %s\n", entry.path().c_str());
                ++failures;
            }
        }
        if (ec) {
            std::fprintf(stderr, "%s: %s\n", argv[a], ec.message().c_str());
            ++failures;
        }
    }
    std::printf("%d corpus inputs replayed, %d failed\n", runs, failures);
    return failures == 0 && runs > 0 ? 0 : 1;
}
