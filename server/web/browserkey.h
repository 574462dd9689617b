// A key pressed in the page, as the page reports it (the KeyboardEvent's key and code and its
// modifiers), turned into the key event the terminal's own window would get from Qt, so the
// terminal's keyboard encodes it. Nothing is guessed from text: a named key is that key, a
// character key is its character, a key of the numeric keypad says so.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct BrowserKey {
    std::string key;   // KeyboardEvent.key: "a", "ArrowUp", "F6", "Enter", ...
    std::string code;  // KeyboardEvent.code: "KeyA", "Numpad5", ...
    bool shift = false, ctrl = false, alt = false, meta = false;
    bool repeat = false;
};

struct QtKeyPress {
    int key = 0;        // Qt::Key
    int modifiers = 0;  // Qt::KeyboardModifiers
    std::u16string text;
    bool autoRepeat = false;
};

// The page's message {"type":"key","key":...,"code":...,"shift":...,"ctrl":...,"alt":...,
// "meta":...,"repeat":...}; nothing for any other text.
std::optional<BrowserKey> parseBrowserKey(std::string_view message);
// Nothing for keys that send nothing on their own (modifiers, dead keys, unknown names).
std::optional<QtKeyPress> qtKeyPressOf(const BrowserKey& key);
