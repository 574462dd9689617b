// What the keyboard sends: cursor keys (DECCKM), the editing keypad, function keys and the
// user-defined keys on shifted F6..F20, PF1..PF4 and the numeric or application keypad, in
// ANSI or VT52 form and with 7- or 8-bit controls; typed text in the level's character set, or
// in UTF-8.
// A locked keyboard (KAM) sends nothing; local echo shows what was sent.
#include "components/vt220/emulator/terminal_state.h"

namespace tidewire::vt {

namespace {

// The code of each key from F6 to F20 in its CSI code ~ sequence.
int functionCode(Key key) {
    static constexpr int kCodes[15] = {17, 18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    return kCodes[int(key) - int(Key::F6)];
}

}  // namespace

bool TerminalState::keyPress(Key key, Modifiers mods, bool autoRepeat) {
    if (autoRepeat && !m_autoRepeat) return false;
    return sendTyped(keyBytes(key, mods));
}

bool TerminalState::sendTyped(std::string_view bytes) {
    if (m_keyboardLocked || bytes.empty()) return false;
    if (m_typedCapture) {
        m_typedCapture->append(bytes);
        return true;
    }
    m_events->sendToHost(bytes);
    if (m_localEcho) write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

bool TerminalState::typeBytes(std::string_view bytes) { return sendTyped(bytes); }

bool TerminalState::typeText(std::u32string_view text) {
    bool eightBit = atVt220() && !m_vt52 && !m_nationalMode;
    Charset national = m_nationalMode ? nationalSet(m_settings.nationality) : Charset::Ascii;
    std::string bytes;
    for (char32_t ch : text) {
        if (ch < 0x20 || ch == 0x7F) {
            bytes += char(ch);
        } else if (national != Charset::Ascii) {
            if (std::uint8_t code = nationalCode(national, ch)) bytes += char(code);
        } else if (ch < 0x80) {
            bytes += char(ch);
        } else if (utf8()) {
            if (ch >= 0xA0 && ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF)) appendUtf8(bytes, ch);
        } else if (eightBit && ch >= 0xA0 && ch <= 0xFF) {
            bytes += char(ch);
        } else if (eightBit) {
            if (std::uint8_t code = nationalCode(Charset::DecSupplemental, ch)) bytes += char(code | 0x80);
        }
    }
    return sendTyped(bytes);
}

std::string TerminalState::keyBytes(Key key, Modifiers mods) const {
    if (key >= Key::Up && key <= Key::Left) {
        char final = "ABCD"[int(key) - int(Key::Up)];
        if (m_vt52) return std::string("\x1B") + final;
        return (m_cursorKeysApp ? ss3() : csi()) + final;
    }
    if (key >= Key::Find && key <= Key::NextScreen) {
        if (!atVt220() || m_vt52) return {};
        return csi() + std::to_string(int(key) - int(Key::Find) + 1) + "~";
    }
    if (key >= Key::F1 && key <= Key::F20) {
        if (mods.shift && key >= Key::F6 && atVt220() && !m_vt52) {
            std::string_view defined = m_userKeys.definition(key);
            if (!defined.empty()) return std::string(defined);
        }
        return functionKeyBytes(key);
    }
    if (key >= Key::PF1 && key <= Key::PF4) {
        char final = "PQRS"[int(key) - int(Key::PF1)];
        if (m_vt52) return std::string("\x1B") + final;
        return ss3() + final;
    }
    if (key >= Key::Kp0 && key <= Key::KpEnter) return keypadBytes(key);
    switch (key) {
    case Key::Backspace: return m_settings.backspace == BackspaceKey::BS ? "\b" : "\x7F";
    case Key::Return:
        if (m_newLine) return "\r\n";
        return m_settings.endOfLine == EndOfLine::CR ? "\r" : "\n";
    case Key::Tab: return "\t";
    case Key::Escape: return "\x1B";
    default: return {};
    }
}

// F1..F5 are local; at VT100 and VT52 level only F11..F13 send (ESC, BS, LF).
std::string TerminalState::functionKeyBytes(Key key) const {
    if (key < Key::F6) return {};
    if (atVt220() && !m_vt52) return csi() + std::to_string(functionCode(key)) + "~";
    switch (key) {
    case Key::F11: return "\x1B";
    case Key::F12: return "\b";
    case Key::F13: return "\n";
    default: return {};
    }
}

std::string TerminalState::keypadBytes(Key key) const {
    static constexpr char kNumeric[] = "0123456789-,.";
    static constexpr char kApplication[] = "pqrstuvwxymlnM";
    int index = int(key) - int(Key::Kp0);
    if (!m_keypadApp) {
        if (key == Key::KpEnter) return keyBytes(Key::Return, {});
        return std::string(1, kNumeric[index]);
    }
    char final = kApplication[index];
    if (m_vt52) return std::string("\x1B?") + final;
    return ss3() + final;
}

}  // namespace tidewire::vt

namespace tidewire::vt {

// Device control strings: DECUDK (DCS Pc ; Pl |) loads the user-defined keys; others are read
// and dropped.
void TerminalState::dcsHook(const Sequence& seq) {
    m_inUdk = seq.final == '|' && !seq.prefix && seq.intermediateCount == 0 && atVt220();
    if (m_inUdk) m_userKeys.begin(seq.param(0, 0), seq.param(1, 0));
}

void TerminalState::dcsPut(const std::uint8_t* bytes, std::size_t size) {
    if (m_inUdk) m_userKeys.put(bytes, size);
}

void TerminalState::dcsUnhook(bool complete) {
    if (m_inUdk) m_userKeys.end(complete);
    m_inUdk = false;
    modesChanged();
}

}  // namespace tidewire::vt
