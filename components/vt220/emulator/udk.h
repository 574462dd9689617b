// User-defined keys: the strings shifted F6..F20 send, loaded by the host with DECUDK
// (DCS Pc ; Pl | Ky/St ; ... ST) and read as the string streams in, so memory stays fixed.
// Like the VT220, all definitions share 256 bytes; a definition that does not fit is dropped.
#pragma once

#include "components/vt220/emulator/keyboard.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tidewire::vt {

class UserKeys {
public:
    static constexpr std::size_t kCapacity = 256;

    // The definition of F6..F20; empty when none (or for any other key).
    std::string_view definition(Key key) const;
    bool locked() const { return m_locked; }
    void clear();    // all definitions gone, unlocked
    // Loading: begin with DECUDK's Pc (0 clears all first, 1 only the keys redefined) and Pl
    // (0 locks the keys afterwards, 1 leaves them unlocked); ignored while locked.
    void begin(int clearMode, int lockMode);
    void put(const std::uint8_t* bytes, std::size_t size);
    void end(bool complete);

private:
    enum class Phase : std::uint8_t { Idle, KeyCode, Hex, Skip };
    void putByte(std::uint8_t c);
    void commit();
    std::size_t used() const;

    std::array<std::string, 15> m_keys;  // F6..F20
    bool m_locked = false;
    Phase m_phase = Phase::Idle;
    int m_lockMode = 0;
    int m_keyCode = 0;
    int m_nibble = -1;
    std::string m_pending;
};

}  // namespace tidewire::vt
