// The terminal's screen as the control hands it to its host: every cell of the visible screen
// (character, attributes, its half of a wide character, combining marks), each line's width and
// height, the cursor, the reversed-screen mode and the three colours, as one byte string. Plain C++: the control encodes what it copied under the
// terminal's lock, the host decodes it and may compare two of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewire::host {

// The character attribute bits and line kinds are the emulator's own (bold 1, underline 2,
// blink 4, reverse 8, invisible 16; single, double width, double-height top, bottom).
// A wide character (CJK, emoji in utf-8) takes two cells: the left holds it, the right a space.
enum class ScreenCellWidth : std::uint8_t { Narrow, Wide, WideTail };

struct ScreenCell {
    char32_t ch = U' ';
    std::uint8_t attrs = 0;
    ScreenCellWidth width = ScreenCellWidth::Narrow;
    std::u32string marks;  // the combining marks that joined the character
    bool operator==(const ScreenCell&) const = default;
};

enum class ScreenLineKind : std::uint8_t { Single, DoubleWidth, DoubleTop, DoubleBottom };

struct ScreenLine {
    ScreenLineKind kind = ScreenLineKind::Single;
    std::vector<ScreenCell> cells;  // the screen's width; a double-width line shows the first half
    bool operator==(const ScreenLine&) const = default;
};

struct ScreenColor {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const ScreenColor&) const = default;
};

struct ScreenCells {
    int cols = 0;
    int cursorRow = 0;
    int cursorCol = 0;
    bool cursorVisible = true;
    bool reverseScreen = false;
    ScreenColor foreground {255, 255, 255};
    ScreenColor background {0, 0, 0};
    ScreenColor bold {255, 255, 255};
    std::vector<ScreenLine> lines;
    int rows() const { return static_cast<int>(lines.size()); }
    bool operator==(const ScreenCells&) const = default;
};

constexpr std::size_t kMaxScreenMarks = 63;

// The byte form: ISO-8859-1 safe (every byte value), so it travels as a BSTR.
std::string encodeScreenCells(const ScreenCells& screen);
// Nothing when `bytes` is not a whole, consistent encoding (sizes beyond the terminal's limits,
// short or trailing data, more than kMaxScreenMarks marks on a cell).
std::optional<ScreenCells> decodeScreenCells(std::string_view bytes);

}  // namespace tidewire::host
