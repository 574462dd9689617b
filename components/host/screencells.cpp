// The screen cells' byte form: a header of little-endian 16-bit numbers and colour bytes, then
// per line its kind and per cell the code point (4 bytes), the attributes (1 byte), a byte with
// its width (low two bits) and its count of combining marks (the six above), then those marks
// (4 bytes each).
#include "components/host/screencells.h"

#include <algorithm>

namespace tidewire::host {

namespace {

constexpr int kMaxCols = 300;  // the emulator's screen limits
constexpr int kMaxRows = 200;

void put16(std::string& out, int value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, char32_t value)
{
    put16(out, static_cast<int>(value & 0xFFFF));
    put16(out, static_cast<int>(value >> 16));
}

void putColor(std::string& out, ScreenColor color)
{
    out.push_back(static_cast<char>(color.red));
    out.push_back(static_cast<char>(color.green));
    out.push_back(static_cast<char>(color.blue));
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_bytes.size(); }
    std::uint8_t byte()
    {
        if (m_at >= m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        return static_cast<std::uint8_t>(m_bytes[m_at++]);
    }
    int u16() { return byte() | (byte() << 8); }
    char32_t u32() { return static_cast<char32_t>(u16()) | (static_cast<char32_t>(u16()) << 16); }
    ScreenColor color() { return {byte(), byte(), byte()}; }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
};

}  // namespace

std::string encodeScreenCells(const ScreenCells& screen)
{
    std::string out;
    out.reserve(18 + screen.lines.size() * (1 + 6 * static_cast<std::size_t>(screen.cols)));
    put16(out, screen.cols);
    put16(out, screen.rows());
    put16(out, screen.cursorRow);
    put16(out, screen.cursorCol);
    out.push_back(static_cast<char>((screen.cursorVisible ? 1 : 0) | (screen.reverseScreen ? 2 : 0)));
    putColor(out, screen.foreground);
    putColor(out, screen.background);
    putColor(out, screen.bold);
    for (const ScreenLine& line : screen.lines) {
        out.push_back(static_cast<char>(line.kind));
        for (const ScreenCell& cell : line.cells) {
            put32(out, cell.ch);
            out.push_back(static_cast<char>(cell.attrs));
            const std::size_t marks = std::min(cell.marks.size(), kMaxScreenMarks);
            out.push_back(static_cast<char>(static_cast<std::size_t>(cell.width) | marks << 2));
            for (std::size_t i = 0; i < marks; ++i)
                put32(out, cell.marks[i]);
        }
    }
    return out;
}

std::optional<ScreenCells> decodeScreenCells(std::string_view bytes)
{
    Reader in(bytes);
    ScreenCells screen;
    screen.cols = in.u16();
    const int rows = in.u16();
    screen.cursorRow = in.u16();
    screen.cursorCol = in.u16();
    const std::uint8_t flags = in.byte();
    screen.cursorVisible = (flags & 1) != 0;
    screen.reverseScreen = (flags & 2) != 0;
    screen.foreground = in.color();
    screen.background = in.color();
    screen.bold = in.color();
    if (!in.ok() || screen.cols < 1 || screen.cols > kMaxCols || rows < 1 || rows > kMaxRows
        || screen.cursorRow >= rows || screen.cursorCol >= screen.cols)
        return std::nullopt;
    // Checked against the size first, so a damaged header cannot make us allocate for nothing.
    if (bytes.size() < 18 + static_cast<std::size_t>(rows) * (1 + 6 * static_cast<std::size_t>(screen.cols)))
        return std::nullopt;
    screen.lines.resize(static_cast<std::size_t>(rows));
    for (ScreenLine& line : screen.lines) {
        const std::uint8_t kind = in.byte();
        if (kind > static_cast<std::uint8_t>(ScreenLineKind::DoubleBottom))
            return std::nullopt;
        line.kind = static_cast<ScreenLineKind>(kind);
        line.cells.resize(static_cast<std::size_t>(screen.cols));
        for (ScreenCell& cell : line.cells) {
            cell.ch = in.u32();
            cell.attrs = in.byte();
            const std::uint8_t form = in.byte();
            if (cell.ch > 0x10FFFF || (form & 3) > static_cast<std::uint8_t>(ScreenCellWidth::WideTail))
                return std::nullopt;
            cell.width = static_cast<ScreenCellWidth>(form & 3);
            for (int mark = form >> 2; mark > 0 && in.ok(); --mark) {
                cell.marks += in.u32();
                if (cell.marks.back() > 0x10FFFF)
                    return std::nullopt;
            }
        }
    }
    if (!in.ok() || !in.atEnd())
        return std::nullopt;
    return screen;
}

}  // namespace tidewire::host
