// libFuzzer entry point for parser and terminal (built with TIDEWIRE_FUZZ under clang).
#include "tests/components/vt220/emulator/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!tidewire::vt::test::runFuzzInput(data, size)) std::abort();
    return 0;
}
