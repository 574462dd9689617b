// Colour texts of the settings file, both ways.
#include "components/vt220/colors.h"

#include "platform/profile/document.h"

#include <cstdio>

namespace tidewire::vt220 {

const std::array<NamedColor, 8> kNamedColors {{
    {"BLACK", {0, 0, 0}},
    {"BLUE", {0, 0, 255}},
    {"GREEN", {0, 255, 0}},
    {"CYAN", {0, 255, 255}},
    {"RED", {255, 0, 0}},
    {"MAGENTA", {255, 0, 255}},
    {"BROWN", {255, 255, 0}},
    {"WHITE", {255, 255, 255}},
}};

namespace {

constexpr std::size_t kMaxColorText = 11;

// One decimal number 0..255 with optional blanks around it; false for anything else.
bool parseComponent(std::string_view text, std::uint8_t& out)
{
    text = profile::trimBlanks(text);
    if (text.empty() || text.size() > 3)
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > 255)
        return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

}  // namespace

Rgb parseColor(std::string_view text)
{
    text = profile::trimBlanks(text);
    if (text.size() > kMaxColorText)
        return {};
    for (const NamedColor& named : kNamedColors)
        if (profile::equalNoCase(text, named.name))
            return named.rgb;
    std::size_t first = text.find(',');
    std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
    if (second == std::string_view::npos)
        return {};
    Rgb color;
    if (!parseComponent(text.substr(0, first), color.red) ||
        !parseComponent(text.substr(first + 1, second - first - 1), color.green) ||
        !parseComponent(text.substr(second + 1), color.blue))
        return {};
    return color;
}

std::string formatColor(Rgb color)
{
    for (const NamedColor& named : kNamedColors)
        if (named.rgb == color)
            return named.name;
    char text[16];
    std::snprintf(text, sizeof text, "%d,%d,%d", color.red, color.green, color.blue);
    return text;
}

}  // namespace tidewire::vt220
