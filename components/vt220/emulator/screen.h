// The terminal's screen image: rows of cells (character, attributes) with a line attribute each,
// a scroll-back history of bounded size, and damage per row so a painter redraws only what
// changed. Scrolling moves lines, never cells. Plain C++, no allocation per character.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tidewire::vt {

// Character attributes of a cell (bit set). Protected is DECSCA: selective erase skips the cell.
enum Attr : std::uint8_t {
    AttrNone = 0,
    AttrBold = 1 << 0,
    AttrUnderline = 1 << 1,
    AttrBlink = 1 << 2,
    AttrReverse = 1 << 3,
    AttrInvisible = 1 << 4,
    AttrProtected = 1 << 5,
};

// How a cell takes part in a character: on its own, or as the left or right half of a wide
// character (CJK, emoji in the utf-8 encoding). The right half holds a space and shows nothing
// of its own; the left holds the character.
enum class CellWidth : std::uint8_t { Narrow, Wide, WideTail };

// One character position. `ch` is a Unicode code point after character-set mapping: DEC special
// graphics appear as box-drawing and symbol code points (U+2500.., U+23BA.., U+25C6, ...), so a
// painter can draw them as lines. In display-controls mode a C0 control shows as its control
// picture (U+2400 + code, U+2421 for DEL) and a C1 control as kC1Picture + code (see
// controlMnemonic()). Combining marks that joined the character are kept with the line:
// `marks` is 0, or 1 + their index in it (see LineView::marks).
struct Cell {
    char32_t ch = U' ';
    std::uint8_t attrs = AttrNone;
    CellWidth width = CellWidth::Narrow;
    std::uint16_t marks = 0;
    bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 8, "a cell is stored in one 64-bit write");

constexpr char32_t kC1Picture = 0xE000;  // C1 code 0x80..0x9F shows as U+E080..U+E09F

// The mnemonic a painter draws for a control picture ("CR", "ESC", "CSI"...); empty for others.
std::string controlMnemonic(char32_t ch);

// DECSWL, DECDWL, DECDHL top and bottom half. A double-width line shows cols()/2 characters.
enum class LineAttr : std::uint8_t { Single, DoubleWidth, DoubleTop, DoubleBottom };

// Read-only view of one line.
struct LineView {
    const Cell* cells = nullptr;
    int cols = 0;
    LineAttr attr = LineAttr::Single;
    const std::vector<std::u32string>* markTable = nullptr;
    const Cell& operator[](int col) const { return cells[col]; }
    // The combining marks that joined the character of a cell (usually none).
    std::u32string_view marks(int col) const {
        const std::uint16_t at = cells[col].marks;
        return at && markTable ? std::u32string_view((*markTable)[at - 1u]) : std::u32string_view();
    }
};

// Columns [first, last] of a row that changed since the last clearDamage(); empty when first > last.
struct ColumnSpan {
    int first = std::numeric_limits<int>::max();
    int last = -1;
    bool empty() const { return first > last; }
};

class Screen {
public:
    static constexpr int kMaxCols = 300;
    static constexpr int kMaxRows = 200;
    static constexpr int kMaxHistory = 10000;
    static constexpr std::size_t kMaxMarks = 8;  // combining marks kept per cell; more are dropped

    Screen(int cols, int rows, int historyCapacity);

    int cols() const { return m_cols; }
    int rows() const { return m_rows; }
    int historySize() const { return m_historySize; }
    int historyCapacity() const { return m_historyCapacity; }

    // Row 0 is the top of the screen; rows -1 .. -historySize() are the history, -1 the most
    // recent line that scrolled off the top.
    LineView line(int row) const;
    const Cell& cell(int row, int col) const { return lineAt(row).cells[col]; }
    // UTF-8 text of a line without trailing blanks (for tests and text dumps): each character
    // with its combining marks, a wide one once.
    std::string text(int row) const;

    // Damage, for the painter. Scrolling damages every row it moves.
    bool damaged() const { return m_anyDamage; }
    ColumnSpan rowDamage(int row) const { return m_damage[row]; }
    void clearDamage();
    // Count of lines that ever went into the history, so a viewer scrolled back can stay put.
    std::uint64_t linesScrolledOff() const { return m_scrolledOff; }

    // ---- Mutation (used by the terminal state) ----
    Cell* rowCells(int row) { return lineAt(row).cells.data(); }
    LineAttr lineAttr(int row) const { return lineAt(row).attr; }
    void setLineAttr(int row, LineAttr attr);
    // A wide character in cells col and col + 1 (which must be on the line).
    void setWide(int row, int col, char32_t ch, std::uint8_t attrs);
    // A combining mark joins the character of a cell (up to kMaxMarks of them).
    void addMark(int row, int col, char32_t mark);
    // After cells [first, last] of a row were written: a wide character next to the span that
    // lost its other half to it becomes blank. Free until a wide character was ever written.
    void mendWide(int row, int first, int last) {
        if (m_hasWide) mendWideAt(row, first, last);
    }
    void damage(int row, int first, int last);
    void damageAll();
    void damageRows(int first, int last);  // whole rows first..last, which must be on the screen
    // Blanks columns [first, last] of a row; with `keepProtected`, cells marked AttrProtected stay.
    void erase(int row, int first, int last, bool keepProtected = false);
    void eraseRows(int firstRow, int lastRow, bool keepProtected = false);
    // Moves rows top..bottom up (n > 0) or down (n < 0) by |n| lines, blanking the lines that come
    // in. With `intoHistory`, a scroll up of the whole screen sends the top lines into the history.
    void scroll(int top, int bottom, int n, bool intoHistory = false);
    // Inserts (n > 0) or deletes (n < 0) |n| blank cells at col, within [col, cols()-1].
    void shiftCells(int row, int col, int n);
    // New size; keeps the text at the top-left and, when rows shrink, lets lines above
    // `cursorRow` go into the history so the cursor line stays on screen. Returns the cursor's
    // new row.
    int resize(int cols, int rows, int cursorRow);
    void setHistoryCapacity(int lines);
    void clearHistory();

private:
    struct Line {
        std::vector<Cell> cells;
        LineAttr attr = LineAttr::Single;
        // Combining marks of its cells (Cell::marks); null until the line has had any, so
        // lines stay cheap to swap.
        std::unique_ptr<std::vector<std::u32string>> marks;
    };
    Line& lineAt(int row) { return m_ring[ringIndex(row)]; }
    const Line& lineAt(int row) const { return m_ring[ringIndex(row)]; }
    std::size_t ringIndex(int row) const;
    // m_ring.size(), without the division by the size of a line.
    std::size_t ringSize() const { return std::size_t(m_rows + m_historyCapacity); }
    void blankLine(Line& line);
    static void swapLines(Line& a, Line& b);
    static void compactMarks(Line& line);
    void mendWideAt(int row, int first, int last);
    int relayout(int cols, int rows, int historyCapacity, int cursorRow);

    int m_cols;
    int m_rows;
    int m_historyCapacity;
    int m_historySize = 0;
    std::size_t m_top = 0;  // ring index of screen row 0
    std::vector<Line> m_ring;  // rows + history capacity lines
    std::vector<ColumnSpan> m_damage;
    bool m_anyDamage = true;
    std::uint64_t m_scrolledOff = 0;
    bool m_hasWide = false;  // a wide character was written: halves need mending from now on
};

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t ch);

}  // namespace tidewire::vt
