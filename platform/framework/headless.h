// Running without a display: whether one can be opened before Qt tries (a GUI platform that can't
// connect aborts the program), and message boxes as lines on standard error, answered at once.
#pragma once

#include "platform/framework/messagebox.h"

#include <QString>
#include <string>

namespace tidewire {

// Why no display can be opened, or empty when one may be: nothing names one (DISPLAY,
// WAYLAND_DISPLAY, QT_QPA_PLATFORM), or the local X or Wayland display named has no socket that
// answers. A remote X display and an explicit QT_QPA_PLATFORM are taken as given.
std::string missingDisplayReason();

// Whether standard error is the journal (JOURNAL_STREAM names its device and inode).
bool standardErrorIsJournal();

// The one line a box becomes: "PROGRAM: TEXT", the text's lines joined by " ", the detail after
// " (...)"; with `journal`, the priority first: "<3>" for an error, "<4>" a warning, "<6>" else.
std::string boxLine(const QString& program, const MessageBoxRequest& request, bool journal);

// The answer a box gets when nobody is there: OK, or Yes where the box has no OK.
int unattendedAnswer(UINT type);

// From now on every box is written to standard error as its line and answered unattended.
void presentBoxesOnStandardError(const QString& program);

}  // namespace tidewire
