// The byte stream every relay is fed: sync bytes (0xFF) until each client has been reached, then
// the pattern 01 02 ... FF repeated from offset 0. A client's bytes are correct when they are
// some 0xFF bytes followed by exactly the pattern's start, so every byte of every client is checked.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

constexpr unsigned char kSyncByte = 0xFF;

inline unsigned char patternByte(std::uint64_t offset) { return static_cast<unsigned char>(1 + offset % 255); }

// A long run of the pattern, so any stretch can be compared with one memcmp.
class PatternTable {
public:
    explicit PatternTable(std::size_t longest)
    {
        m_bytes.resize(longest + 255);
        for (std::size_t i = 0; i < m_bytes.size(); ++i)
            m_bytes[i] = static_cast<char>(patternByte(i));
    }
    // The pattern from `offset` on; valid for up to `longest` bytes.
    const char* at(std::uint64_t offset) const { return m_bytes.data() + offset % 255; }
    bool matches(std::uint64_t offset, const char* data, std::size_t size) const
    {
        return std::memcmp(at(offset), data, size) == 0;
    }

private:
    std::vector<char> m_bytes;
};

}  // namespace bench
