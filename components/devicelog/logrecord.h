// The device log's file format: what the server writes and tidewire-log reads.
//
// A file is the 8 bytes "TWLOG1\r\n" followed by records, each:
//   0x1E                 start of record
//   kind                 1 byte: 'D' bytes the device sent, 'E' an event (UTF-8 text),
//                        'T' bytes a client typed ("ADDRESS PORT" and LF, then the bytes)
//   time                 int64, little-endian: microseconds since 1970-01-01 UTC
//   length               uint32, little-endian: the payload's size, at most kMaxPayload
//   payload              `length` bytes
//   check                uint32, little-endian: CRC-32 (IEEE) of kind, time, length and payload
// Device bytes are framed, never free text, so no event can be mistaken for them. A reader that
// meets a record whose frame or check is wrong reports the damage and looks for the next record
// start that checks, so one bad stretch costs only itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tidewire::devicelog {

inline constexpr std::string_view kFileMagic = "TWLOG1\r\n";
inline constexpr std::uint32_t kMaxPayload = 1u << 20;
inline constexpr std::size_t kRecordOverhead = 1 + 1 + 8 + 4 + 4;

enum class Kind : char { Device = 'D', Event = 'E', Typed = 'T' };

struct Record {
    Kind kind = Kind::Device;
    std::int64_t micros = 0;
    std::string payload;
};

// Appends the record's bytes (payload cut at kMaxPayload: callers split larger ones).
void appendRecord(std::string& out, Kind kind, std::int64_t micros, std::string_view payload);

std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

// Where a file is not what it should be: byte offsets [first, last) and what was wrong.
struct Damage {
    std::size_t first = 0;
    std::size_t last = 0;
    std::string what;
};

struct ParsedLog {
    std::vector<Record> records;
    std::vector<Damage> damage;
};

// Every record that checks, in file order, and every stretch that does not. Never throws on
// any input; allocates no more than the input's size.
ParsedLog parseLog(std::string_view file);

// For a file read piece by piece or still being written: the records of `bytes`, which begin at
// the file's start (the header first) or at a record start, where a record cut short at the end
// is not damage but not yet whole. `wholeEnd` gets the offset after the last whole record (the
// header counts as one), where the next piece goes on. Damage offsets are relative to `bytes`.
ParsedLog parseGrowing(std::string_view bytes, bool atFileStart, std::size_t& wholeEnd);

}  // namespace tidewire::devicelog
