// What a key pressed in the terminal window does: copy or paste through the clipboard, bytes of a
// key definition or a control code, a PC key for the emulator's keyboard layouts, or typed text.
// A pure translation of the key event's fields, so it is tested as a table; the widget carries
// the result out (sendKeyAction for the terminal, the clipboard itself).
#pragma once

#include "components/vt220/emulator/terminal.h"
#include "components/vt220/keymap.h"

#include <QString>
#include <Qt>
#include <string>

namespace tidewire::vt220 {

struct KeyPress {
    int key = 0;  // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat = false;
};

struct KeyAction {
    enum class Kind { None, Copy, Paste, Bytes, PcKey, Text };
    Kind kind = Kind::None;
    std::string bytes;     // Bytes: a key definition's text or a control code
    vt::PcKey pcKey {};    // PcKey
    vt::Modifiers modifiers;
    std::u32string text;   // Text
    bool autoRepeat = false;
};

// Key definitions win over everything but the clipboard keys (Ctrl+Insert, Ctrl+Shift+C copy;
// Shift+Insert, Ctrl+Shift+V paste); then the PC keys; then Ctrl with a letter or @ [ \ ] ^ _ or
// space types its C0 control whatever text the platform gave; then the event's text.
KeyAction translateKey(const KeyPress& press, const KeyMap& keyMap);

// Sends the action's input into the terminal; true when bytes went towards the host.
bool sendKeyAction(vt::Terminal& terminal, const KeyAction& action, bool numLock);
// The bytes the key would send from this terminal, sent nowhere (see Terminal::captureTyped);
// nothing for the clipboard keys, which are the window's own.
std::string keyActionBytes(vt::Terminal& terminal, const KeyAction& action, bool numLock);

}  // namespace tidewire::vt220
