// Seams through which end-to-end tests drive a real program without a user, each off unless its
// environment variable is set:
//   TIDEWIRE_TEST_BOXES=1        message boxes are printed to stderr ("tidewire-box: " + text, its
//                                line breaks as "\n", a detail text on a line of its own after
//                                "tidewire-box-detail: ") and answered with their first button;
//   TIDEWIRE_TEST_DIALOGS=a,b,.. each time a modal dialog shows (or stays open after an answer),
//                                the next answer is given. An answer is steps joined by "+":
//                                "pick:TEXT" selects the entry TEXT in the dialog's drop-down list
//                                that has it, "text:TEXT" fills its first edit field, "ok" presses the default button, "cancel" rejects
//                                the dialog, "stay" leaves it open. With the list used up every dialog is cancelled.
//                                Each answer is printed ("tidewire-dialog: " title answer);
//   TIDEWIRE_TEST_COMMANDS=FIFO  each line read from the named FIFO is a command number, routed as
//                                if its menu item was chosen ("tidewire-command: " number);
//                                "type:BYTES" (percent-encoded) types each byte as a key into the
//                                widget that has the focus, 1-26 as Ctrl+A..Ctrl+Z ("tidewire-type: "
//                                count); "screen" prints the program's screen as text
//                                ("tidewire-screen: " text, lines joined by "\n").
#pragma once

#include "platform/base/wintypes.h"

#include <functional>

class QObject;
class QString;

namespace tidewire {

// Installs the seams whose variables are set. `routeCommand` takes a command number;
// `screenText`, when given, returns what the program shows for "screen". The seams live as long as
// `owner`.
void installTestSeams(QObject* owner, std::function<bool(UINT)> routeCommand,
                      std::function<QString()> screenText = {});

}  // namespace tidewire
