// How many cells a character takes in the utf-8 encoding: 0 for a combining mark or another
// zero-width character (it joins the cell before it), 2 for an East Asian wide or fullwidth
// character (CJK, emoji), 1 for the rest.
#pragma once

namespace tidewire::vt {

int charWidth(char32_t ch);

}  // namespace tidewire::vt
