// The keyboard's lock states (Caps Lock, Num Lock, Scroll Lock) for status bar indicators. On an
// X display they are the keyboard's indicator states, read through libX11's keyboard extension,
// loaded when first asked; elsewhere (offscreen, no libX11) every lock reads as off.
#pragma once

namespace tidewire {

struct LockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;
    bool operator==(const LockKeys&) const = default;
};

LockKeys lockKeyState();

}  // namespace tidewire
