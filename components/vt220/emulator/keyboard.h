// The keys of a VT220 keyboard (LK201) as the emulator knows them, the keys of a PC keyboard a
// widget reports, and the mapping between them that the keyboard and keypad layouts choose.
// What each DEC key sends is the terminal's business (Terminal::keyPress).
#pragma once

#include <cstdint>
#include <optional>

namespace tidewire::vt {

// DEC keys. F1..F5 are local keys on a VT220 (Hold, Print, Set-Up, Data/Talk, Break) and send
// nothing; F11..F13 send ESC, BS and LF in VT100 and VT52 mode. F15 is Help, F16 is Do.
enum class Key : std::uint8_t {
    Up, Down, Right, Left,
    Find, InsertHere, Remove, Select, PrevScreen, NextScreen,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
    F11, F12, F13, F14, F15, F16, F17, F18, F19, F20,
    PF1, PF2, PF3, PF4,
    Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9,
    KpMinus, KpComma, KpPeriod, KpEnter,
    Backspace,  // the <X] key: DEL or BS as the settings say
    Return,
    Tab,
    Escape,  // a PC keyboard's Esc: sends ESC
};

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// Keys of a PC keyboard that a widget reports by position (letters and digits come as text).
enum class PcKey : std::uint8_t {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Insert, Home, PageUp, Delete, End, PageDown,
    Up, Down, Left, Right,
    NumLock, KpDivide, KpMultiply, KpMinus, KpPlus, KpEnter,
    Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9, KpDecimal,
    Backspace, Return, Tab, Escape,
};

enum class KeyboardType : std::uint8_t { Enhanced, LK250 };
enum class KeypadLayout : std::uint8_t { DEC, IBM };

// What a PC key stands for: a DEC key, or (IBM keypad layout) a character typed as text.
struct MappedKey {
    std::optional<Key> key;
    char32_t text = 0;
};

// The layouts:
//  Enhanced keyboard: F1..F4 are PF1..PF4 (a PC keyboard has no PF keys), F5..F12 are F5..F12
//  and Ctrl+F1..F10 are F11..F20; the editing keys map by meaning (Home Find, Insert Insert Here,
//  Delete Remove, End Select, Page Up Prev Screen, Page Down Next Screen).
//  LK250 keyboard: F1..F12 are F1..F12, Ctrl+F1..F8 are F13..F20, and the editing keys map by
//  position, as the LK250 labels them (Insert Find, Home Insert Here, Page Up Remove, Delete
//  Select, End Prev Screen, Page Down Next Screen).
//  DEC keypad: Num Lock, /, *, - are PF1..PF4, + is the keypad minus (Shift++ the keypad comma).
//  IBM keypad: /, *, -, + type their characters; with Num Lock off the digits are the cursor
//  and editing keys the PC prints on them.
MappedKey mapPcKey(PcKey key, Modifiers mods, bool numLock, KeyboardType keyboard, KeypadLayout keypad);

}  // namespace tidewire::vt
