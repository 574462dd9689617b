// The keyboard and keypad layouts: which DEC key (or typed character) each PC key stands for.
#include "components/vt220/emulator/keyboard.h"

namespace tidewire::vt {

namespace {

Key offset(Key first, int by) { return Key(int(first) + by); }

MappedKey functionKey(int n, Modifiers mods, KeyboardType keyboard) {
    if (keyboard == KeyboardType::Enhanced) {
        if (mods.ctrl && n <= 10) return {offset(Key::F11, n - 1)};
        if (n <= 4) return {offset(Key::PF1, n - 1)};
        return {offset(Key::F1, n - 1)};
    }
    if (mods.ctrl && n <= 8) return {offset(Key::F13, n - 1)};
    return {offset(Key::F1, n - 1)};
}

MappedKey editingKey(PcKey key, KeyboardType keyboard) {
    bool byPosition = keyboard == KeyboardType::LK250;
    switch (key) {
    case PcKey::Insert: return {byPosition ? Key::Find : Key::InsertHere};
    case PcKey::Home: return {byPosition ? Key::InsertHere : Key::Find};
    case PcKey::PageUp: return {byPosition ? Key::Remove : Key::PrevScreen};
    case PcKey::Delete: return {byPosition ? Key::Select : Key::Remove};
    case PcKey::End: return {byPosition ? Key::PrevScreen : Key::Select};
    default: return {Key::NextScreen};
    }
}

// What an IBM keypad key prints when Num Lock is off.
PcKey withoutNumLock(PcKey key) {
    switch (key) {
    case PcKey::Kp0: return PcKey::Insert;
    case PcKey::Kp1: return PcKey::End;
    case PcKey::Kp2: return PcKey::Down;
    case PcKey::Kp3: return PcKey::PageDown;
    case PcKey::Kp4: return PcKey::Left;
    case PcKey::Kp6: return PcKey::Right;
    case PcKey::Kp7: return PcKey::Home;
    case PcKey::Kp8: return PcKey::Up;
    case PcKey::Kp9: return PcKey::PageUp;
    case PcKey::KpDecimal: return PcKey::Delete;
    default: return key;
    }
}

MappedKey keypadKey(PcKey key, Modifiers mods, bool numLock, KeyboardType keyboard, KeypadLayout keypad) {
    if (keypad == KeypadLayout::DEC) {
        switch (key) {
        case PcKey::NumLock: return {Key::PF1};
        case PcKey::KpDivide: return {Key::PF2};
        case PcKey::KpMultiply: return {Key::PF3};
        case PcKey::KpMinus: return {Key::PF4};
        case PcKey::KpPlus: return {mods.shift ? Key::KpComma : Key::KpMinus};
        default: break;
        }
    } else {
        switch (key) {
        case PcKey::NumLock: return {};
        case PcKey::KpDivide: return {std::nullopt, U'/'};
        case PcKey::KpMultiply: return {std::nullopt, U'*'};
        case PcKey::KpMinus: return {std::nullopt, U'-'};
        case PcKey::KpPlus: return {std::nullopt, U'+'};
        default: break;
        }
        if (!numLock) {
            PcKey printed = withoutNumLock(key);
            if (printed == PcKey::Kp5) return {};
            if (printed != key) return mapPcKey(printed, mods, numLock, keyboard, keypad);
        }
    }
    if (key == PcKey::KpEnter) return {Key::KpEnter};
    if (key == PcKey::KpDecimal) return {Key::KpPeriod};
    return {offset(Key::Kp0, int(key) - int(PcKey::Kp0))};
}

}  // namespace

MappedKey mapPcKey(PcKey key, Modifiers mods, bool numLock, KeyboardType keyboard, KeypadLayout keypad) {
    if (key <= PcKey::F12) return functionKey(int(key) - int(PcKey::F1) + 1, mods, keyboard);
    if (key <= PcKey::PageDown) return editingKey(key, keyboard);
    switch (key) {
    case PcKey::Up: return {Key::Up};
    case PcKey::Down: return {Key::Down};
    case PcKey::Left: return {Key::Left};
    case PcKey::Right: return {Key::Right};
    case PcKey::Backspace: return {Key::Backspace};
    case PcKey::Return: return {Key::Return};
    case PcKey::Tab: return {Key::Tab};
    case PcKey::Escape: return {Key::Escape};
    default: return keypadKey(key, mods, numLock, keyboard, keypad);
    }
}

}  // namespace tidewire::vt
