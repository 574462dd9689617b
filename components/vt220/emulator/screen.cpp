// The screen as a ring of lines: screen rows and history share one ring, so scrolling the whole
// screen moves the ring's start and scrolling a region swaps line objects; cells never move.
#include "components/vt220/emulator/screen.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace tidewire::vt {

namespace {

int clampTo(int value, int low, int high) { return std::min(std::max(value, low), high); }

bool isBlank(const std::vector<Cell>& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const Cell& c) { return c == Cell{}; });
}

// A row of blank cells to copy from: one block copy is much cheaper than storing cell by cell.
const std::array<Cell, Screen::kMaxCols> kBlankCells = [] {
    std::array<Cell, Screen::kMaxCols> cells;
    cells.fill(Cell{});
    return cells;
}();

void blank(Cell* cells, int count) { std::copy_n(kBlankCells.data(), count, cells); }

// Between cells col - 1 and col of a line of `cols`: a left half without its right, or a right
// half without its left, becomes a blank. True when one did.
bool mendSeam(Cell* cells, int cols, int col) {
    bool mended = false;
    if (col > 0 && col <= cols && cells[col - 1].width == CellWidth::Wide &&
        (col == cols || cells[col].width != CellWidth::WideTail)) {
        cells[col - 1] = Cell{U' ', cells[col - 1].attrs};
        mended = true;
    }
    if (col >= 0 && col < cols && cells[col].width == CellWidth::WideTail &&
        (col == 0 || cells[col - 1].width != CellWidth::Wide)) {
        cells[col] = Cell{U' ', cells[col].attrs};
        mended = true;
    }
    return mended;
}

}  // namespace

Screen::Screen(int cols, int rows, int historyCapacity)
    : m_cols(clampTo(cols, 2, kMaxCols)),
      m_rows(clampTo(rows, 1, kMaxRows)),
      m_historyCapacity(clampTo(historyCapacity, 0, kMaxHistory)) {
    m_ring.resize(std::size_t(m_rows + m_historyCapacity));
    for (Line& line : m_ring) line.cells.assign(std::size_t(m_cols), Cell{});
    m_damage.assign(std::size_t(m_rows), ColumnSpan{0, m_cols - 1});
}

// Rows run from -historyCapacity() to rows() - 1, so one wrap either way is enough (no division).
std::size_t Screen::ringIndex(int row) const {
    auto cap = std::ptrdiff_t(ringSize());
    std::ptrdiff_t index = std::ptrdiff_t(m_top) + row;
    if (index >= cap) index -= cap;
    if (index < 0) index += cap;
    return std::size_t(index);
}

LineView Screen::line(int row) const {
    const Line& l = lineAt(row);
    return LineView{l.cells.data(), m_cols, l.attr, l.marks.get()};
}

std::string Screen::text(int row) const {
    const LineView l = line(row);
    int width = l.attr == LineAttr::Single ? m_cols : m_cols / 2;
    int end = width;
    while (end > 0 && l[end - 1].ch == U' ' && !l[end - 1].marks) --end;
    std::string out;
    for (int c = 0; c < end; ++c) {
        if (l[c].width == CellWidth::WideTail) continue;
        appendUtf8(out, l[c].ch);
        for (char32_t mark : l.marks(c)) appendUtf8(out, mark);
    }
    return out;
}

void Screen::clearDamage() {
    std::fill(m_damage.begin(), m_damage.end(), ColumnSpan{});
    m_anyDamage = false;
}

void Screen::damage(int row, int first, int last) {
    ColumnSpan& span = m_damage[std::size_t(row)];
    span.first = std::min(span.first, first);
    span.last = std::max(span.last, last);
    m_anyDamage = true;
}

void Screen::damageAll() { damageRows(0, m_rows - 1); }

void Screen::damageRows(int first, int last) {
    std::fill(m_damage.begin() + first, m_damage.begin() + last + 1, ColumnSpan{0, m_cols - 1});
    m_anyDamage = true;
}

void Screen::setLineAttr(int row, LineAttr attr) {
    Line& l = lineAt(row);
    if (l.attr == attr) return;
    l.attr = attr;
    if (attr != LineAttr::Single) {
        // The right half of a line made double width is lost, as on the terminal.
        std::fill(l.cells.begin() + m_cols / 2, l.cells.end(), Cell{});
        if (m_hasWide) mendSeam(l.cells.data(), m_cols, m_cols / 2);
    }
    damage(row, 0, m_cols - 1);
}

void Screen::setWide(int row, int col, char32_t ch, std::uint8_t attrs) {
    Cell* cells = rowCells(row);
    cells[col] = Cell{ch, attrs, CellWidth::Wide};
    cells[col + 1] = Cell{U' ', attrs, CellWidth::WideTail};
    m_hasWide = true;
}

void Screen::addMark(int row, int col, char32_t mark) {
    Line& l = lineAt(row);
    if (!l.marks) l.marks = std::make_unique<std::vector<std::u32string>>();
    std::vector<std::u32string>& table = *l.marks;
    Cell& cell = l.cells[std::size_t(col)];
    if (!cell.marks) {
        // Overwritten cells leave their marks behind; a line never needs more than a set per cell.
        if (table.size() >= std::size_t(m_cols)) compactMarks(l);
        table.emplace_back();
        cell.marks = std::uint16_t(table.size());
    }
    std::u32string& marks = table[cell.marks - 1u];
    if (marks.size() < kMaxMarks) marks += mark;
    damage(row, col, col);
}

// Keeps only the mark sets that cells still name, renumbering the cells.
void Screen::compactMarks(Line& line) {
    std::vector<std::u32string> kept;
    for (Cell& cell : line.cells) {
        if (!cell.marks) continue;
        kept.push_back(std::move((*line.marks)[cell.marks - 1u]));
        cell.marks = std::uint16_t(kept.size());
    }
    *line.marks = std::move(kept);
}

void Screen::mendWideAt(int row, int first, int last) {
    Cell* cells = rowCells(row);
    if (mendSeam(cells, m_cols, first)) damage(row, std::max(first - 1, 0), first);
    if (mendSeam(cells, m_cols, last + 1)) damage(row, last, std::min(last + 1, m_cols - 1));
}

void Screen::erase(int row, int first, int last, bool keepProtected) {
    first = std::max(first, 0);
    last = std::min(last, m_cols - 1);
    if (first > last) return;
    Cell* cells = rowCells(row);
    if (keepProtected) {
        for (int c = first; c <= last; ++c) {
            if (!(cells[c].attrs & AttrProtected)) cells[c] = Cell{};
        }
    } else {
        blank(cells + first, last - first + 1);
    }
    mendWide(row, first, last);
    damage(row, first, last);
}

void Screen::eraseRows(int firstRow, int lastRow, bool keepProtected) {
    for (int r = std::max(firstRow, 0); r <= std::min(lastRow, m_rows - 1); ++r) {
        erase(r, 0, m_cols - 1, keepProtected);
        if (!keepProtected) setLineAttr(r, LineAttr::Single);
    }
}

// Member by member: cheaper than std::swap's moves through a temporary.
void Screen::swapLines(Line& a, Line& b) {
    a.cells.swap(b.cells);
    std::swap(a.attr, b.attr);
    a.marks.swap(b.marks);
}

void Screen::blankLine(Line& line) {
    blank(line.cells.data(), m_cols);
    line.attr = LineAttr::Single;
    if (line.marks) line.marks->clear();
}

void Screen::scroll(int top, int bottom, int n, bool intoHistory) {
    top = std::max(top, 0);
    bottom = std::min(bottom, m_rows - 1);
    if (top > bottom || n == 0) return;
    int height = bottom - top + 1;
    int count = std::min(n > 0 ? n : -n, height);
    if (n > 0 && intoHistory && top == 0 && bottom == m_rows - 1) {
        // The top lines go into the history; the oldest history line becomes the new bottom.
        int historyRoom = m_historyCapacity;
        for (int k = 0; k < count; ++k) {
            if (++m_top == ringSize()) m_top = 0;
            m_historySize = std::min(m_historySize + 1, historyRoom);
            blankLine(lineAt(m_rows - 1));
        }
        m_scrolledOff += std::uint64_t(count);
    } else if (n > 0) {
        for (int r = top; r + count <= bottom; ++r) swapLines(lineAt(r), lineAt(r + count));
        for (int r = bottom - count + 1; r <= bottom; ++r) blankLine(lineAt(r));
    } else {
        for (int r = bottom; r - count >= top; --r) swapLines(lineAt(r), lineAt(r - count));
        for (int r = top; r < top + count; ++r) blankLine(lineAt(r));
    }
    damageRows(top, bottom);
}

void Screen::shiftCells(int row, int col, int n) {
    if (col < 0 || col >= m_cols || n == 0) return;
    Cell* cells = rowCells(row);
    int span = m_cols - col;
    int count = std::min(n > 0 ? n : -n, span);
    if (n > 0) {
        std::move_backward(cells + col, cells + m_cols - count, cells + m_cols);
        std::fill(cells + col, cells + col + count, Cell{});
        if (m_hasWide) {
            mendSeam(cells, m_cols, col);
            mendSeam(cells, m_cols, col + count);
            mendSeam(cells, m_cols, m_cols);  // a left half pushed to the last column
        }
    } else {
        std::move(cells + col + count, cells + m_cols, cells + col);
        std::fill(cells + m_cols - count, cells + m_cols, Cell{});
        if (m_hasWide) mendSeam(cells, m_cols, col);
    }
    damage(row, col, m_cols - 1);
}

int Screen::resize(int cols, int rows, int cursorRow) {
    return relayout(clampTo(cols, 2, kMaxCols), clampTo(rows, 1, kMaxRows), m_historyCapacity, cursorRow);
}

void Screen::setHistoryCapacity(int lines) {
    relayout(m_cols, m_rows, clampTo(lines, 0, kMaxHistory), m_rows - 1);
}

void Screen::clearHistory() {
    m_historySize = 0;
    damageAll();
}

// Lays every line (history, then screen) into a new ring of the given shape. When the screen
// loses rows, blank rows below the cursor go first, then top rows move into the history.
int Screen::relayout(int cols, int rows, int historyCapacity, int cursorRow) {
    std::vector<Line> all;
    all.reserve(std::size_t(m_historySize + m_rows));
    for (int r = -m_historySize; r < m_rows; ++r) all.push_back(std::move(lineAt(r)));
    int screenLines = m_rows;
    while (screenLines > rows && screenLines - 1 > cursorRow && isBlank(all.back().cells)) {
        all.pop_back();
        --screenLines;
    }
    int pushed = std::max(0, screenLines - rows);
    int onScreen = screenLines - pushed;
    int historyLines = std::min(int(all.size()) - onScreen, historyCapacity);
    std::size_t firstKept = all.size() - std::size_t(onScreen + historyLines);

    std::vector<Line> ring(std::size_t(rows + historyCapacity));
    for (std::size_t i = 0; i < ring.size(); ++i) {
        std::size_t from = firstKept + i;
        if (i < std::size_t(historyLines + onScreen)) ring[i] = std::move(all[from]);
        ring[i].cells.resize(std::size_t(cols), Cell{});
    }
    if (m_hasWide)
        for (Line& line : ring) mendSeam(line.cells.data(), cols, cols);
    m_ring = std::move(ring);
    m_cols = cols;
    m_rows = rows;
    m_historyCapacity = historyCapacity;
    m_historySize = historyLines;
    m_top = std::size_t(historyLines);
    m_damage.assign(std::size_t(rows), ColumnSpan{});
    damageAll();
    return clampTo(cursorRow - pushed, 0, rows - 1);
}

void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += char(ch);
    } else if (ch < 0x800) {
        out += char(0xC0 | (ch >> 6));
        out += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += char(0xE0 | (ch >> 12));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    } else {
        out += char(0xF0 | (ch >> 18));
        out += char(0x80 | ((ch >> 12) & 0x3F));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    }
}

std::string controlMnemonic(char32_t ch) {
    static constexpr std::array<std::string_view, 32> c0 = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF", "VT", "FF", "CR", "SO", "SI",
        "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US"};
    static constexpr std::array<std::string_view, 32> c1 = {
        "PAD", "HOP", "BPH", "NBH", "IND", "NEL", "SSA", "ESA", "HTS", "HTJ", "VTS", "PLD", "PLU", "RI", "SS2", "SS3",
        "DCS", "PU1", "PU2", "STS", "CCH", "MW", "SPA", "EPA", "SOS", "SGCI", "SCI", "CSI", "ST", "OSC", "PM", "APC"};
    if (ch >= 0x2400 && ch < 0x2420) return std::string(c0[ch - 0x2400]);
    if (ch == 0x2421) return "DEL";
    if (ch >= kC1Picture + 0x80 && ch < kC1Picture + 0xA0) return std::string(c1[ch - kC1Picture - 0x80]);
    return {};
}

}  // namespace tidewire::vt
