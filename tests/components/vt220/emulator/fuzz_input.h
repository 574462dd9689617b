// One fuzz input run through a terminal: the first two bytes choose the set-up, the rest is cut
// into host writes, key presses, typed text and resizes. Returns false when an invariant broke
// (cursor off the screen, history past its capacity).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tidewire::vt::test {

bool runFuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace tidewire::vt::test
