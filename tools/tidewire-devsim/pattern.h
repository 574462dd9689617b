// The byte patterns of load mode: "seq" (01 02 ... FF, repeated; no 00, which the relay strips)
// or a file's contents, repeated. Any stretch of the stream can be checked against its offset.
#pragma once

#include <cstdint>
#include <string>

namespace devsim {

class Pattern {
public:
    // "seq" or "file:PATH"; throws std::runtime_error naming the file when it cannot be read or
    // is empty.
    explicit Pattern(const std::string& name);

    // Fills out[0..size) with the bytes at stream offsets offset..offset+size.
    void fill(std::uint64_t offset, char* out, std::size_t size) const;

private:
    std::string m_cycle;
};

}  // namespace devsim
