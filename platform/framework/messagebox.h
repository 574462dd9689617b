// The one message-box function of every program, and the application name that captions it.
// Tests replace the presenter to record boxes and answer them without a display.
#pragma once

#include "platform/base/wintypes.h"

#include <QString>
#include <functional>

// Buttons and icons (the platform's values; combine one of each).
#define MB_OK 0x0000u
#define MB_OKCANCEL 0x0001u
#define MB_YESNOCANCEL 0x0003u
#define MB_YESNO 0x0004u
#define MB_ICONERROR 0x0010u
#define MB_ICONHAND MB_ICONERROR
#define MB_ICONQUESTION 0x0020u
#define MB_ICONWARNING 0x0030u
#define MB_ICONEXCLAMATION MB_ICONWARNING
#define MB_ICONINFORMATION 0x0040u
#define MB_ICONASTERISK MB_ICONINFORMATION

// Answers.
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

namespace tidewire {

struct MessageBoxRequest {
    QString caption;
    QString text;
    UINT type = MB_OK;
    UINT helpContext = 0;
    QString detail;  // shown on request below the text (where and why); empty for none
};

// Returns the button pressed (IDOK, IDCANCEL, ...).
using MessageBoxPresenter = std::function<int(const MessageBoxRequest&)>;

// Replaces the presenter and returns the previous one; an empty presenter restores the default,
// which shows a modal QMessageBox.
MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter);

// The application name: the caption of every box. Programs set it at start ("Tidewire").
void setAppName(const QString& name);
QString appName();

// Shows a box captioned with the application name. Runs on the GUI thread; a call from another
// thread is carried to the GUI thread and waits there for the answer.
int messageBox(const QString& text, UINT type = MB_OK, UINT helpContext = 0);

// A box with detail text below its text, shown on request: the path and the system's reason.
int messageBoxWithDetail(const QString& text, const QString& detail, UINT type = MB_OK);

// A box with its own caption (a dialog's own warnings, as "Save Configuration").
int messageBox(const QString& text, const QString& caption, UINT type);

}  // namespace tidewire
