// The key tables (Qt key, PC key, the virtual key code of key-definition files) and the order in
// which a key's meanings are tried.
#include "components/vt220/keytranslate.h"

#include <QList>

#include <optional>

namespace tidewire::vt220 {

namespace {

struct KeyEntry {
    int qtKey;
    vt::PcKey pcKey;
    unsigned virtualKey;  // the code key-definition files use
};

// Keys of the main block and the editing and function keys.
const KeyEntry kKeys[] = {
    {Qt::Key_F1, vt::PcKey::F1, 0x70},       {Qt::Key_F2, vt::PcKey::F2, 0x71},
    {Qt::Key_F3, vt::PcKey::F3, 0x72},       {Qt::Key_F4, vt::PcKey::F4, 0x73},
    {Qt::Key_F5, vt::PcKey::F5, 0x74},       {Qt::Key_F6, vt::PcKey::F6, 0x75},
    {Qt::Key_F7, vt::PcKey::F7, 0x76},       {Qt::Key_F8, vt::PcKey::F8, 0x77},
    {Qt::Key_F9, vt::PcKey::F9, 0x78},       {Qt::Key_F10, vt::PcKey::F10, 0x79},
    {Qt::Key_F11, vt::PcKey::F11, 0x7A},     {Qt::Key_F12, vt::PcKey::F12, 0x7B},
    {Qt::Key_Insert, vt::PcKey::Insert, 0x2D}, {Qt::Key_Home, vt::PcKey::Home, 0x24},
    {Qt::Key_PageUp, vt::PcKey::PageUp, 0x21}, {Qt::Key_Delete, vt::PcKey::Delete, 0x2E},
    {Qt::Key_End, vt::PcKey::End, 0x23},     {Qt::Key_PageDown, vt::PcKey::PageDown, 0x22},
    {Qt::Key_Up, vt::PcKey::Up, 0x26},       {Qt::Key_Down, vt::PcKey::Down, 0x28},
    {Qt::Key_Left, vt::PcKey::Left, 0x25},   {Qt::Key_Right, vt::PcKey::Right, 0x27},
    {Qt::Key_NumLock, vt::PcKey::NumLock, 0x90}, {Qt::Key_Backspace, vt::PcKey::Backspace, 0x08},
    {Qt::Key_Return, vt::PcKey::Return, 0x0D}, {Qt::Key_Enter, vt::PcKey::Return, 0x0D},
    {Qt::Key_Tab, vt::PcKey::Tab, 0x09},     {Qt::Key_Escape, vt::PcKey::Escape, 0x1B},
};

// Keys of the numeric keypad (Qt marks them with KeypadModifier). With Num Lock off Qt reports
// the editing key printed on the key.
const KeyEntry kKeypad[] = {
    {Qt::Key_0, vt::PcKey::Kp0, 0x60}, {Qt::Key_Insert, vt::PcKey::Kp0, 0x60},
    {Qt::Key_1, vt::PcKey::Kp1, 0x61}, {Qt::Key_End, vt::PcKey::Kp1, 0x61},
    {Qt::Key_2, vt::PcKey::Kp2, 0x62}, {Qt::Key_Down, vt::PcKey::Kp2, 0x62},
    {Qt::Key_3, vt::PcKey::Kp3, 0x63}, {Qt::Key_PageDown, vt::PcKey::Kp3, 0x63},
    {Qt::Key_4, vt::PcKey::Kp4, 0x64}, {Qt::Key_Left, vt::PcKey::Kp4, 0x64},
    {Qt::Key_5, vt::PcKey::Kp5, 0x65}, {Qt::Key_Clear, vt::PcKey::Kp5, 0x65},
    {Qt::Key_6, vt::PcKey::Kp6, 0x66}, {Qt::Key_Right, vt::PcKey::Kp6, 0x66},
    {Qt::Key_7, vt::PcKey::Kp7, 0x67}, {Qt::Key_Home, vt::PcKey::Kp7, 0x67},
    {Qt::Key_8, vt::PcKey::Kp8, 0x68}, {Qt::Key_Up, vt::PcKey::Kp8, 0x68},
    {Qt::Key_9, vt::PcKey::Kp9, 0x69}, {Qt::Key_PageUp, vt::PcKey::Kp9, 0x69},
    {Qt::Key_Asterisk, vt::PcKey::KpMultiply, 0x6A}, {Qt::Key_Plus, vt::PcKey::KpPlus, 0x6B},
    {Qt::Key_Minus, vt::PcKey::KpMinus, 0x6D}, {Qt::Key_Period, vt::PcKey::KpDecimal, 0x6E},
    {Qt::Key_Delete, vt::PcKey::KpDecimal, 0x6E}, {Qt::Key_Slash, vt::PcKey::KpDivide, 0x6F},
    {Qt::Key_Enter, vt::PcKey::KpEnter, 0x0D}, {Qt::Key_NumLock, vt::PcKey::NumLock, 0x90},
};

const KeyEntry* findKey(const KeyPress& press)
{
    if (press.modifiers & Qt::KeypadModifier)
        for (const KeyEntry& entry : kKeypad)
            if (entry.qtKey == press.key)
                return &entry;
    for (const KeyEntry& entry : kKeys)
        if (entry.qtKey == press.key)
            return &entry;
    return nullptr;
}

// The virtual key of a letter, digit or space, for key definitions of the main block.
unsigned characterVirtualKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
        qtKey == Qt::Key_Space)
        return static_cast<unsigned>(qtKey);
    return 0x100;
}

// Ctrl with a letter or one of @ [ \\ ] ^ _ and space types the C0 control, whatever text the
// platform's key event carries.
std::optional<char> controlCode(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<char>(qtKey - Qt::Key_A + 1);
    switch (qtKey) {
    case Qt::Key_Space:
    case Qt::Key_At: return '\0';
    case Qt::Key_BracketLeft: return '\x1b';
    case Qt::Key_Backslash: return '\x1c';
    case Qt::Key_BracketRight: return '\x1d';
    case Qt::Key_AsciiCircum: return '\x1e';
    case Qt::Key_Underscore: return '\x1f';
    default: return std::nullopt;
    }
}

std::optional<KeyAction::Kind> clipboardKey(const KeyPress& press)
{
    const Qt::KeyboardModifiers mods = press.modifiers & ~Qt::KeypadModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    if ((press.key == Qt::Key_Insert && mods == Qt::ControlModifier) || (press.key == Qt::Key_C && mods == ctrlShift))
        return KeyAction::Kind::Copy;
    if ((press.key == Qt::Key_Insert && mods == Qt::ShiftModifier) || (press.key == Qt::Key_V && mods == ctrlShift))
        return KeyAction::Kind::Paste;
    return std::nullopt;
}

}  // namespace

KeyAction translateKey(const KeyPress& press, const KeyMap& keyMap)
{
    KeyAction action;
    if (const std::optional<KeyAction::Kind> clipboard = clipboardKey(press)) {
        action.kind = *clipboard;
        return action;
    }
    const KeyEntry* entry = findKey(press);
    if (const auto& definition = keyMap.definition(entry ? entry->virtualKey : characterVirtualKey(press.key))) {
        action.kind = KeyAction::Kind::Bytes;
        action.bytes = *definition;
        return action;
    }
    const Qt::KeyboardModifiers mods = press.modifiers;
    if (entry) {
        action.kind = KeyAction::Kind::PcKey;
        action.pcKey = entry->pcKey;
        action.modifiers = {bool(mods & Qt::ShiftModifier), bool(mods & Qt::ControlModifier), bool(mods & Qt::AltModifier)};
        action.autoRepeat = press.autoRepeat;
        return action;
    }
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))
        if (const std::optional<char> code = controlCode(press.key)) {
            action.kind = KeyAction::Kind::Bytes;
            action.bytes.assign(1, *code);
            return action;
        }
    for (char32_t ch : press.text.toUcs4())
        action.text += ch;
    if (!action.text.empty())
        action.kind = KeyAction::Kind::Text;
    return action;
}

bool sendKeyAction(vt::Terminal& terminal, const KeyAction& action, bool numLock)
{
    switch (action.kind) {
    case KeyAction::Kind::Bytes: return terminal.typeBytes(action.bytes);
    case KeyAction::Kind::PcKey: return terminal.pcKeyPress(action.pcKey, action.modifiers, numLock, action.autoRepeat);
    case KeyAction::Kind::Text: return terminal.typeText(action.text);
    default: return false;
    }
}

std::string keyActionBytes(vt::Terminal& terminal, const KeyAction& action, bool numLock)
{
    std::string bytes;
    terminal.captureTyped(&bytes);
    sendKeyAction(terminal, action, numLock);
    terminal.captureTyped(nullptr);
    return bytes;
}

}  // namespace tidewire::vt220
