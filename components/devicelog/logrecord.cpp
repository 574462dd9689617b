// The device log's records: writing one, reading a whole file with its damage.
#include "components/devicelog/logrecord.h"

#include <array>

namespace tidewire::devicelog {

namespace {

constexpr char kRecordStart = 0x1E;

const std::array<std::uint32_t, 256>& crcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

template <typename T>
void appendLittle(std::string& out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
}

std::uint64_t readLittle(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

bool knownKind(char c) { return c == 'D' || c == 'E' || c == 'T'; }

// The record at `at`, when it is whole and checks; its size in `size`.
bool recordAt(std::string_view file, std::size_t at, Record& record, std::size_t& size, std::string& why)
{
    if (file.size() - at < kRecordOverhead) {
        why = "truncated record";
        return false;
    }
    if (file[at] != kRecordStart || !knownKind(file[at + 1])) {
        why = "not a record";
        return false;
    }
    const std::uint64_t length = readLittle(file, at + 10, 4);
    if (length > kMaxPayload) {
        why = "record length out of range";
        return false;
    }
    if (file.size() - at - kRecordOverhead < length) {
        why = "truncated record";
        return false;
    }
    const std::string_view checked = file.substr(at + 1, 13 + length);
    if (crc32(checked) != readLittle(file, at + 14 + length, 4)) {
        why = "check failed";
        return false;
    }
    record.kind = static_cast<Kind>(file[at + 1]);
    record.micros = static_cast<std::int64_t>(readLittle(file, at + 2, 8));
    record.payload.assign(file.substr(at + 14, length));
    size = kRecordOverhead + length;
    return true;
}

}  // namespace

std::uint32_t crc32(std::string_view bytes, std::uint32_t crc)
{
    crc = ~crc;
    for (char c : bytes)
        crc = crcTable()[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void appendRecord(std::string& out, Kind kind, std::int64_t micros, std::string_view payload)
{
    if (payload.size() > kMaxPayload)
        payload = payload.substr(0, kMaxPayload);
    out += kRecordStart;
    const std::size_t checkedFrom = out.size();
    out += static_cast<char>(kind);
    appendLittle(out, static_cast<std::uint64_t>(micros));
    appendLittle(out, static_cast<std::uint32_t>(payload.size()));
    out.append(payload);
    appendLittle(out, crc32(std::string_view(out).substr(checkedFrom)));
}

namespace {

// Records from `at` on; with `growing`, a record cut short at the end ends the parse instead.
std::size_t parseFrom(std::string_view file, std::size_t at, ParsedLog& parsed, bool growing)
{
    while (at < file.size()) {
        Record record;
        std::size_t size = 0;
        std::string why;
        if (recordAt(file, at, record, size, why)) {
            parsed.records.push_back(std::move(record));
            at += size;
            continue;
        }
        if (growing && why == "truncated record")
            return at;
        // Resynchronise on the next record start that checks (growing: or may yet check).
        std::size_t next = at + 1;
        for (; next < file.size(); ++next) {
            std::string later;
            if (file[next] == kRecordStart
                && (recordAt(file, next, record, size, later) || (growing && later == "truncated record")))
                break;
        }
        parsed.damage.push_back({at, next, why});
        at = next;
    }
    return at;
}

}  // namespace

ParsedLog parseLog(std::string_view file)
{
    ParsedLog parsed;
    std::size_t at = 0;
    if (file.substr(0, kFileMagic.size()) == kFileMagic)
        at = kFileMagic.size();
    else
        parsed.damage.push_back({0, 0, "not a device log (no TWLOG1 header)"});
    parseFrom(file, at, parsed, false);
    return parsed;
}

ParsedLog parseGrowing(std::string_view bytes, bool atFileStart, std::size_t& wholeEnd)
{
    ParsedLog parsed;
    std::size_t from = 0;
    if (atFileStart) {
        if (bytes.size() < kFileMagic.size() && kFileMagic.substr(0, bytes.size()) == bytes) {
            wholeEnd = 0;  // the header itself is still on its way
            return parsed;
        }
        if (bytes.substr(0, kFileMagic.size()) == kFileMagic)
            from = kFileMagic.size();
        else
            parsed.damage.push_back({0, 0, "not a device log (no TWLOG1 header)"});
    }
    wholeEnd = parseFrom(bytes, from, parsed, true);
    return parsed;
}

}  // namespace tidewire::devicelog
