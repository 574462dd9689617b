// The terminal's state as VT220 output: bytes that bring a freshly reset terminal of the same
// size to this screen, these modes and this cursor, for a viewer who starts watching late.
//
// Order matters, because several controls home the cursor or reset other state: RIS and the
// level first (DECSCL is a soft reset), the width (DECCOLM clears), then the history lines and the
// screen drawn through a fixed set of character sets, the tab stops, the saved cursor (DECSC),
// the margins, origin mode, the cursor and its pending wrap, the rendition and character sets in
// use, the modes, and last the modes after which bytes are no longer acted on (VT52, display
// controls, printer controller).
#include "components/vt220/emulator/terminal_state.h"

#include <map>

namespace tidewire::vt {

namespace {

// The sets the drawing goes through: G0 ASCII in GL, G1 DEC special graphics (SO), G2 DEC
// supplemental (SS2), G3 ISO Latin-1 in GR. Any other 94-character set is designated into G1
// for the one character and G1 put back.
constexpr std::string_view kDrawingSets = "\x1b(B\x1b)0\x1b*%5\x1b/A\x1b|\x0f";

// The designation that selects `set` into G`g` (0..3), empty when none can.
std::string designation(Charset set, int g) {
    static constexpr char k94[] = "()*+";
    static constexpr char k96[] = "?-./";
    if (is96(set)) {
        if (g == 0) return {};
        return std::string("\x1b") + k96[g] + 'A';
    }
    if (set == Charset::Ascii) return std::string("\x1b") + k94[g] + 'B';
    for (char percent : {'\0', '%'}) {
        for (int f = 0x30; f < 0x7F; ++f) {
            if (designated(false, percent, char(f)) == set) {
                std::string out = std::string("\x1b") + k94[g];
                if (percent) out += percent;
                return out + char(f);
            }
        }
    }
    return {};
}

constexpr Charset kAllSets[] = {
    Charset::Ascii, Charset::British, Charset::Dutch, Charset::Finnish, Charset::French,
    Charset::FrenchCanadian, Charset::German, Charset::Italian, Charset::NorwegianDanish,
    Charset::Spanish, Charset::Swedish, Charset::Swiss, Charset::DecSpecialGraphics,
    Charset::DecSupplemental, Charset::Latin1Supplemental,
};

// How a character is drawn through the drawing sets.
struct Glyph {
    std::string bytes;  // what to send, shifts included; empty when it cannot be drawn
    bool shiftOut = false;  // the bytes are sent with G1 in GL
    bool pictured = false;  // a control shown in display-controls mode
};

Glyph glyphFor(char32_t ch) {
    if (ch == U' ') return {" "};
    if (ch == U'\u2E2E') return {"\x1a"};  // SUB's error glyph
    if (ch >= 0x2400 && ch < 0x2420) return {std::string(1, char(ch - 0x2400)), false, true};
    if (ch == U'\u2421') return {"\x7f", false, true};
    if (ch >= kC1Picture + 0x80 && ch < kC1Picture + 0xA0) return {std::string(1, char(ch - kC1Picture)), false, true};
    static const std::map<char32_t, Glyph> table = [] {
        std::map<char32_t, Glyph> t;
        auto add = [&](Charset set, auto make) {
            const CharTable& chars = charTable(set);
            for (int p = is96(set) ? 0 : 1; p < 96; ++p) {
                if (chars[std::size_t(p)] && !t.count(chars[std::size_t(p)])) t[chars[std::size_t(p)]] = make(char(0x20 + p));
            }
        };
        add(Charset::Ascii, [](char b) { return Glyph {std::string(1, b)}; });
        add(Charset::Latin1Supplemental, [](char b) { return Glyph {std::string(1, char(b | 0x80))}; });
        add(Charset::DecSpecialGraphics, [](char b) { return Glyph {std::string(1, b), true}; });
        add(Charset::DecSupplemental, [](char b) { return Glyph {std::string("\x1bN") + b}; });
        for (Charset set : kAllSets) {
            std::string in = designation(set, 1);
            add(set, [&](char b) { return Glyph {in + "\x0e" + b + "\x0f\x1b)0"}; });
        }
        return t;
    }();
    auto found = table.find(ch);
    return found == table.end() ? Glyph {} : found->second;
}

std::string rendition(std::uint8_t attrs) {
    std::string out = "\x1b[0";
    if (attrs & AttrBold) out += ";1";
    if (attrs & AttrUnderline) out += ";4";
    if (attrs & AttrBlink) out += ";5";
    if (attrs & AttrReverse) out += ";7";
    if (attrs & AttrInvisible) out += ";8";
    out += (attrs & AttrProtected) ? "m\x1b[1\"q" : "m\x1b[0\"q";
    return out;
}

std::string cup(int row, int col) { return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H'; }

std::string mode(bool dec, int number, bool on) {
    return std::string("\x1b[") + (dec ? "?" : "") + std::to_string(number) + (on ? 'h' : 'l');
}

// Writes cells through the drawing sets, sending a rendition only when it changes. Under the
// utf-8 encoding every character past ASCII goes as itself, with its combining marks.
class Painter {
public:
    Painter(std::string& out, bool utf8) : m_out(out), m_utf8(utf8) {}

    bool pictured(const Cell& c) const { return !m_utf8 && glyphFor(c.ch).pictured; }

    void cell(const LineView& line, int col) {
        const Cell& c = line[col];
        if (c.width == CellWidth::WideTail) return;  // drawn with its left half
        if (m_utf8 && c.ch >= 0x80) {
            attrs(c.attrs);
            if (m_shifted) m_out += '\x0f';
            m_shifted = false;
            appendUtf8(m_out, c.ch);
            for (char32_t mark : line.marks(col)) appendUtf8(m_out, mark);
            return;
        }
        Glyph g = glyphFor(c.ch);
        if (g.bytes.empty()) g = Glyph {"?"};
        attrs(c.attrs);
        if (g.pictured) {
            // Shown as a picture from the next byte on; CSI 3 l ends the mode after being shown,
            // so the four cells after this one hold its pictures until they are drawn again.
            m_out += "\x1b[3h" + g.bytes + "\x1b[3l";
            return;
        }
        if (g.shiftOut != m_shifted) m_out += g.shiftOut ? '\x0e' : '\x0f';
        m_shifted = g.shiftOut;
        m_out += g.bytes;
    }
    void attrs(std::uint8_t a) {
        if (a != m_attrs) m_out += rendition(a);
        m_attrs = a;
    }
    // After the sets or the rendition changed behind the painter's back.
    void reset() {
        m_out += kDrawingSets;
        m_out += rendition(AttrNone);
        m_shifted = false;
        m_attrs = AttrNone;
    }

private:
    std::string& m_out;
    const bool m_utf8;
    bool m_shifted = false;
    std::uint8_t m_attrs = AttrNone;
};

const char* lineAttrControl(LineAttr attr) {
    switch (attr) {
    case LineAttr::DoubleWidth: return "\x1b#6";
    case LineAttr::DoubleTop: return "\x1b#3";
    case LineAttr::DoubleBottom: return "\x1b#4";
    case LineAttr::Single: break;
    }
    return "";
}

int visibleWidth(const LineView& line, int cols) {
    int width = line.attr == LineAttr::Single ? cols : cols / 2;
    return std::min(width, line.cols);
}

// One line from column 0, the cursor already there; pictures first, as they leave their ending
// sequence's pictures behind them, then everything else. A picture in the last column is drawn
// one column to the left and moved there by ICH.
void drawLine(std::string& out, Painter& painter, const LineView& line, int row, int cols) {
    const int width = visibleWidth(line, cols);
    out += lineAttrControl(line.attr);
    int last = -1;
    for (int c = 0; c < width; ++c) {
        if (!(line[c] == Cell {})) last = c;
    }
    bool anyPicture = false;
    for (int c = 0; c < width - 1; ++c) {
        if (!painter.pictured(line[c])) continue;
        out += cup(row, c);
        painter.cell(line, c);
        anyPicture = true;
        last = std::max(last, std::min(c + 4, width - 1));
    }
    if (width > 1 && painter.pictured(line[width - 1])) {
        out += cup(row, width - 2);
        painter.cell(line, width - 1);
        out += cup(row, width - 2) + "\x1b[@";
        last = std::max(last, width - 2);
    }
    if (anyPicture) out += cup(row, 0);
    for (int c = 0; c <= last; ++c) {
        if (painter.pictured(line[c])) {
            out += "\x1b[C";
            continue;
        }
        painter.cell(line, c);
    }
}

}  // namespace

std::string TerminalState::snapshot(int historyLines) const {
    std::string out = "\x1b" "c";
    const int rows = m_screen.rows();
    const int cols = m_screen.cols();
    if (m_level == Emulation::VT100) out += "\x1b[61\"p";
    else out += m_level == Emulation::VT220_7Bit ? "\x1b[62;1\"p" : "\x1b[62;2\"p";
    if (cols != m_baseCols) out += mode(true, 3, cols == 132);
    Painter painter(out, m_settings.encoding == Encoding::Utf8);
    painter.reset();

    // History lines scroll in from the top of the empty screen, then rows - 1 line feeds push
    // the last of them off.
    int history = std::min(historyLines, m_screen.historySize());
    if (history > 0) {
        for (int h = -history; h < 0; ++h) {
            drawLine(out, painter, m_screen.line(h), std::min(h + history, rows - 1), cols);
            out += "\r\n";
        }
        out += std::string(std::size_t(rows - 1), '\n');
    }
    for (int r = 0; r < rows; ++r) {
        out += cup(r, 0);
        drawLine(out, painter, m_screen.line(r), r, cols);
    }
    out += "\x1b[3g";
    for (int c = 0; c < int(m_tabs.size()); ++c) {
        if (m_tabs[std::size_t(c)]) out += cup(0, c) + "\x1bH";
    }

    // Redraws the cursor's cell (a wide character's left half) with auto wrap on, for a cursor
    // waiting to wrap at the line's end; `cupRow` is the row as CUP counts it now.
    auto pendWrap = [&](int row, int col, int cupRow) {
        if (col > 0 && m_screen.cell(row, col).width == CellWidth::WideTail) --col;
        if (painter.pictured(m_screen.cell(row, col))) return;
        out += mode(true, 7, true) + cup(cupRow, col);
        painter.cell(m_screen.line(row), col);
    };
    auto sets = [&](const Charset (&g)[4], int gl, int gr, std::uint8_t attrs) {
        out += rendition(attrs);
        for (int i = 0; i < 4; ++i) out += designation(g[i], i);
        static constexpr const char* kGl[] = {"\x0f", "\x0e", "\x1bn", "\x1bo"};
        static constexpr const char* kGr[] = {"", "\x1b~", "\x1b}", "\x1b|"};
        out += kGl[gl];
        out += kGr[gr];
    };

    if (m_saved.originMode) out += mode(true, 6, true);
    out += cup(m_saved.row, m_saved.col);
    if (m_saved.pendingWrap) pendWrap(m_saved.row, m_saved.col, m_saved.row);
    sets(m_saved.g, m_saved.gl, m_saved.gr, m_saved.attrs);
    out += "\x1b" "7";

    painter.reset();
    out += "\x1b[" + std::to_string(m_top + 1) + ';' + std::to_string(m_bottom + 1) + 'r';
    out += mode(true, 6, m_originMode);
    out += m_originMode ? cup(m_row - m_top, m_col) : cup(m_row, m_col);
    if (m_pendingWrap) pendWrap(m_row, m_col, m_originMode ? m_row - m_top : m_row);

    out += mode(true, 42, m_nationalMode);
    sets(m_g, m_gl, m_gr, m_attrs);
    out += mode(false, 2, m_keyboardLocked) + mode(false, 4, m_insert) + mode(false, 12, !m_localEcho) +
           mode(false, 20, m_newLine) + mode(true, 1, m_cursorKeysApp) + mode(true, 4, m_smoothScroll) +
           mode(true, 5, m_reverseScreen) + mode(true, 7, m_autoWrap) + mode(true, 8, m_autoRepeat) +
           mode(true, 18, m_printFormFeed) + mode(true, 19, m_printFullScreen) + mode(true, 25, m_cursorVisible);
    out += m_keypadApp ? "\x1b=" : "\x1b>";
    if (m_autoPrint) out += "\x1b[?5i";
    if (m_userKeys.locked()) out += "\x1bP1;0|\x1b\\";
    if (m_singleShift) out += m_singleShift == 2 ? "\x1bN" : "\x1bO";
    if (m_vt52) out += m_vt52Graphics ? "\x1b[?2l\x1b" "F" : "\x1b[?2l";
    if (m_displayControls) out += "\x1b[3h";
    if (m_printerController) out += m_vt52 ? "\x1bW" : "\x1b[5i";
    return out;
}

bool TerminalState::betweenSequences() const {
    return m_parser.atGround() && !m_inUdk && m_printerHeld.empty() && m_displayExit == 0 &&
           !m_displayDecoder.pending();
}

}  // namespace tidewire::vt
