// JSON written by hand: a handful of fixed keys, and text escaped as JSON requires.
#include "server/web/webframe.h"

#include <cstdio>


using tidewire::host::ScreenCells;
using tidewire::host::ScreenCellWidth;
using tidewire::host::ScreenColor;
using tidewire::host::ScreenLine;

namespace {

void appendCodePoint(std::string& out, char32_t ch)
{
    if (ch == U'"' || ch == U'\\') {
        out += '\\';
        out += static_cast<char>(ch);
    } else if (ch < 0x20 || ch == 0x7F) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(ch));
        out += escaped;
    } else if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else {
        if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF)
            ch = 0xFFFD;  // no UTF-8 form: a browser would close the socket on it
        if (ch < 0x800) {
            out += static_cast<char>(0xC0 | (ch >> 6));
        } else {
            if (ch < 0x10000) {
                out += static_cast<char>(0xE0 | (ch >> 12));
            } else {
                out += static_cast<char>(0xF0 | (ch >> 18));
                out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
            }
            out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

void appendColor(std::string& out, ScreenColor color)
{
    char hex[10];
    std::snprintf(hex, sizeof hex, "\"#%02x%02x%02x\"", color.red, color.green, color.blue);
    out += hex;
}

// Only for a line that has them: the columns where a wide character starts, and the combining
// marks per column.
void appendWideAndMarks(std::string& out, const ScreenLine& line)
{
    std::string wide, marks;
    for (std::size_t col = 0; col < line.cells.size(); ++col) {
        const auto& cell = line.cells[col];
        if (cell.width == ScreenCellWidth::Wide)
            wide += (wide.empty() ? "" : ",") + std::to_string(col);
        if (!cell.marks.empty()) {
            marks += (marks.empty() ? "[" : ",[") + std::to_string(col) + ",\"";
            for (char32_t mark : cell.marks)
                appendCodePoint(marks, mark);
            marks += "\"]";
        }
    }
    if (!wide.empty())
        out += ",\"wide\":[" + wide + "]";
    if (!marks.empty())
        out += ",\"marks\":[" + marks + "]";
}

void appendLine(std::string& out, int row, const ScreenLine& line)
{
    out += "{\"row\":" + std::to_string(row) + ",\"kind\":" + std::to_string(static_cast<int>(line.kind)) + ",\"text\":\"";
    for (const auto& cell : line.cells)
        appendCodePoint(out, cell.ch);
    out += "\",\"runs\":[";
    for (std::size_t at = 0; at < line.cells.size();) {
        std::size_t end = at;
        while (end < line.cells.size() && line.cells[end].attrs == line.cells[at].attrs)
            ++end;
        if (at != 0)
            out += ',';
        out += "[" + std::to_string(end - at) + "," + std::to_string(line.cells[at].attrs) + "]";
        at = end;
    }
    out += "]";
    appendWideAndMarks(out, line);
    out += "}";
}

// The keys every frame has; the caller adds the lines.
std::string frameHead(const char* type, const ScreenCells& screen)
{
    std::string out = std::string("{\"type\":\"") + type + "\"";
    if (std::string(type) == "full")
        out += ",\"cols\":" + std::to_string(screen.cols) + ",\"rows\":" + std::to_string(screen.rows());
    out += ",\"cursor\":[" + std::to_string(screen.cursorRow) + "," + std::to_string(screen.cursorCol) + ","
        + (screen.cursorVisible ? "true" : "false") + "]";
    out += std::string(",\"reverse\":") + (screen.reverseScreen ? "true" : "false");
    out += ",\"colors\":[";
    appendColor(out, screen.foreground);
    out += ',';
    appendColor(out, screen.background);
    out += ',';
    appendColor(out, screen.bold);
    out += "],\"lines\":[";
    return out;
}

}  // namespace

std::string encodeFullFrame(const ScreenCells& screen)
{
    std::string out = frameHead("full", screen);
    for (int row = 0; row < screen.rows(); ++row) {
        if (row != 0)
            out += ',';
        appendLine(out, row, screen.lines[static_cast<std::size_t>(row)]);
    }
    return out + "]}";
}

std::string encodeFrameChange(const ScreenCells& before, const ScreenCells& after)
{
    if (before.cols != after.cols || before.rows() != after.rows())
        return encodeFullFrame(after);
    if (before == after)
        return {};
    std::string out = frameHead("diff", after);
    bool first = true;
    for (int row = 0; row < after.rows(); ++row) {
        const ScreenLine& line = after.lines[static_cast<std::size_t>(row)];
        if (line == before.lines[static_cast<std::size_t>(row)])
            continue;
        if (!first)
            out += ',';
        first = false;
        appendLine(out, row, line);
    }
    return out + "]}";
}

