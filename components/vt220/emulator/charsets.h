// The character sets a VT220 can designate into G0..G3: ASCII, the national replacement sets,
// DEC special graphics and DEC supplemental graphics (94 characters), ISO Latin-1 supplemental
// (96 characters); each as a table from the 96 positions 0x20..0x7F to Unicode.
#pragma once

#include "components/vt220/emulator/terminal.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tidewire::vt {

enum class Charset : std::uint8_t {
    Ascii, British, Dutch, Finnish, French, FrenchCanadian, German, Italian, NorwegianDanish,
    Spanish, Swedish, Swiss, DecSpecialGraphics, DecSupplemental, Latin1Supplemental,
};

// Position p (0x20..0x7F) of the set is entry p - 0x20; 0 means "shows nothing" (DEL, and the
// unused corner positions of a 94-character set).
using CharTable = std::array<char32_t, 96>;

const CharTable& charTable(Charset set);
bool is96(Charset set);

// The set named by a designation's final character (and the '%' intermediate some sets need),
// for a 94- or 96-character designation; nothing when it names no set we know.
std::optional<Charset> designated(bool ninetySix, char percent, char final);

// The national replacement set of a keyboard language (ASCII for North American).
Charset nationalSet(Nationality nationality);

// The 7-bit code that stands for `ch` in a national set, or 0 when the set has no such character.
std::uint8_t nationalCode(Charset set, char32_t ch);

}  // namespace tidewire::vt
