// The terminal's visible text for the test seam "screen", read the way a user copies it.
#pragma once

#include <QString>

class QWidget;

// Drags the mouse over the whole terminal, copies with Ctrl+Shift+C, reads the clipboard, then
// clears the selection with a click. Lines are joined with '\n'.
QString copyScreenText(QWidget* terminal);
