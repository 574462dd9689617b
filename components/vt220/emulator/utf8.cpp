// Utf8Decoder: see utf8.h. Lead bytes F8..FD start the old five- and six-byte forms, read whole
// like the others so each gives a single U+FFFD.
#include "components/vt220/emulator/utf8.h"

namespace tidewire::vt {

namespace {

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The smallest value each sequence length may carry; anything below is overlong.
constexpr char32_t kMinimum[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

}  // namespace

Utf8Decoder::Result Utf8Decoder::feed(std::uint8_t byte, char32_t& ch) {
    if (m_left > 0) {
        if (!isContinuation(byte)) {
            m_left = 0;
            ch = kReplacementChar;
            return Result::CutShort;
        }
        m_value = (m_value << 6) | (byte & 0x3F);
        if (--m_left > 0) return Result::Pending;
        const bool valid = m_value >= kMinimum[m_length] && m_value <= 0x10FFFF &&
                           (m_value < 0xD800 || m_value > 0xDFFF);
        ch = valid ? m_value : kReplacementChar;
        return Result::Char;
    }
    if (byte < 0x80) {
        ch = byte;
        return Result::Char;
    }
    int length = byte >= 0xFC && byte <= 0xFD ? 6
               : byte >= 0xF8 ? 5
               : byte >= 0xF0 ? 4
               : byte >= 0xE0 ? 3
               : byte >= 0xC0 ? 2
                              : 0;
    if (length == 0 || byte >= 0xFE) {  // a stray continuation byte, or FE and FF
        ch = kReplacementChar;
        return Result::Char;
    }
    m_length = std::uint8_t(length);
    m_left = std::uint8_t(length - 1);
    m_value = byte & (0x7F >> length);
    return Result::Pending;
}

}  // namespace tidewire::vt
