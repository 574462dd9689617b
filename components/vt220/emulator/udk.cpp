// DECUDK read byte by byte: key code in decimal, '/', the string in hexadecimal pairs, ';'.
// A malformed definition is skipped up to the next ';'.
#include "components/vt220/emulator/udk.h"

namespace tidewire::vt {

namespace {

// Index of a DECUDK key code (17 = F6 ... 34 = F20), -1 for codes that name no key.
int slotOfCode(int code) {
    static constexpr int kCodes[15] = {17, 18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 15; ++i) {
        if (kCodes[i] == code) return i;
    }
    return -1;
}

int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string_view UserKeys::definition(Key key) const {
    int index = int(key) - int(Key::F6);
    if (index < 0 || index >= int(m_keys.size())) return {};
    return m_keys[std::size_t(index)];
}

void UserKeys::clear() {
    for (std::string& k : m_keys) k.clear();
    m_locked = false;
    m_phase = Phase::Idle;
}

std::size_t UserKeys::used() const {
    std::size_t total = 0;
    for (const std::string& k : m_keys) total += k.size();
    return total;
}

void UserKeys::begin(int clearMode, int lockMode) {
    if (m_locked) {
        m_phase = Phase::Idle;
        return;
    }
    if (clearMode == 0) {
        for (std::string& k : m_keys) k.clear();
    }
    m_lockMode = lockMode;
    m_phase = Phase::KeyCode;
    m_keyCode = 0;
    m_nibble = -1;
    m_pending.clear();
}

void UserKeys::put(const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size && m_phase != Phase::Idle; ++i) putByte(bytes[i]);
}

void UserKeys::putByte(std::uint8_t c) {
    if (c == ';') {
        if (m_phase == Phase::Hex) commit();
        m_phase = Phase::KeyCode;
        m_keyCode = 0;
        m_nibble = -1;
        m_pending.clear();
        return;
    }
    switch (m_phase) {
    case Phase::KeyCode:
        if (c >= '0' && c <= '9') {
            m_keyCode = m_keyCode < 1000 ? m_keyCode * 10 + (c - '0') : m_keyCode;
        } else {
            m_phase = c == '/' ? Phase::Hex : Phase::Skip;
        }
        break;
    case Phase::Hex: {
        int v = hexValue(c);
        if (v < 0 || m_pending.size() >= kCapacity) {
            m_phase = Phase::Skip;
        } else if (m_nibble < 0) {
            m_nibble = v;
        } else {
            m_pending += char(m_nibble * 16 + v);
            m_nibble = -1;
        }
        break;
    }
    default:
        break;
    }
}

// Stores the definition just read when its key exists and it fits beside the others.
void UserKeys::commit() {
    int slot = slotOfCode(m_keyCode);
    if (slot < 0 || m_nibble >= 0) return;
    std::string& key = m_keys[std::size_t(slot)];
    if (used() - key.size() + m_pending.size() > kCapacity) return;
    key = m_pending;
}

void UserKeys::end(bool complete) {
    if (m_phase == Phase::Idle) return;
    if (complete) {
        if (m_phase == Phase::Hex) commit();
        if (m_lockMode == 0) m_locked = true;
    }
    m_phase = Phase::Idle;
}

}  // namespace tidewire::vt
