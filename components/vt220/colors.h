// Colours of the settings file: the eight names (BROWN is full red and green) and the numeric
// form "%d,%d,%d". A text that is neither, that holds fewer than three numbers, a number
// outside 0..255, or more than 11 characters reads as black.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tidewire::vt220 {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct NamedColor {
    const char* name;
    Rgb rgb;
};

// In the order the colour dialog lists them.
extern const std::array<NamedColor, 8> kNamedColors;

Rgb parseColor(std::string_view text);
// The name when the colour has one, else the numeric form.
std::string formatColor(Rgb color);

}  // namespace tidewire::vt220
