// UTF-8 decoding for the terminal's utf-8 encoding, one byte at a time so a character may be
// split anywhere across writes. A malformed sequence gives one U+FFFD: a lead byte's sequence
// is read to its full length and then judged (overlong, surrogate, above U+10FFFF), and a byte
// that cuts a sequence short ends it with U+FFFD and is then read afresh, so the character it
// starts is never lost.
#pragma once

#include <cstdint>

namespace tidewire::vt {

constexpr char32_t kReplacementChar = U'\uFFFD';

class Utf8Decoder {
public:
    // What one byte gives: nothing yet, a character, or (when a pending sequence is cut short)
    // U+FFFD for that sequence with the byte still to be fed again.
    enum class Result : std::uint8_t { Pending, Char, CutShort };

    Result feed(std::uint8_t byte, char32_t& ch);
    // True while a sequence has begun and waits for its continuation bytes.
    bool pending() const { return m_left > 0; }
    void reset() { m_left = 0; }

private:
    char32_t m_value = 0;
    std::uint8_t m_left = 0;    // continuation bytes still expected
    std::uint8_t m_length = 0;  // bytes of the whole sequence
};

}  // namespace tidewire::vt
