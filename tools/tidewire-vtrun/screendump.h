// The terminal's screen as plain, diffable text for people and golden files: a header (size,
// cursor, level, modes that are set, replies sent since the last dump), the text rows, and an
// attribute map with one character per cell and the line attribute of each row.
//
//   screen 80x24 cursor 3,1 VT220 8-bit
//   modes: origin reverse-screen          (or "modes: -")
//   replies: \e[?62;1;2;6;8c              (or "replies: -")
//   text:
//   01|first row, padded to the width        |
//   attributes: . plain b bold u underline k blink r reverse i invisible
//   A = bold+underline                      (only the combinations that occur)
//   01 s|................bbbbb...............|
//   protected:                              (only when a cell is protected)
//   01|....pppp....|
// Line attributes: s single, w double width, t double height top half, d bottom half.
#pragma once

#include "components/vt220/emulator/terminal.h"

#include <string>
#include <string_view>

namespace tidewire::vtrun {

std::string dumpScreen(const vt::Terminal& terminal, std::string_view replies);

}  // namespace tidewire::vtrun
