// The frames a browser gets: the whole screen first, then only what changed, as JSON text the
// page draws without interpreting any terminal output. A line is sent whole: its kind, its text
// (one character per cell) and its attributes as runs of equal cells; a line with wide characters
// or combining marks also has "wide" (the columns where a wide character starts; the next cell
// is its right half) and "marks" ([column, marks] pairs).
//
//   {"type":"full","cols":80,"rows":24,"cursor":[row,col,visible],"reverse":false,
//    "colors":["#ffffff","#000000","#ffffff"],"lines":[{"row":0,"kind":0,"text":"...","runs":[[80,0]]},...]}
//   {"type":"diff", the same keys but cols and rows, "lines": only the lines that changed}
#pragma once

#include "components/host/screencells.h"

#include <string>


std::string encodeFullFrame(const tidewire::host::ScreenCells& screen);
// What turns `before` into `after`: a diff, or a full frame when the size changed; empty when
// nothing did.
std::string encodeFrameChange(const tidewire::host::ScreenCells& before, const tidewire::host::ScreenCells& after);

