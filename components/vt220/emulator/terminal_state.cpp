// The terminal state's core: levels and resets, the write loop, graphic characters with wrap and
// insert, C0 and C1 controls, escape sequences, the VT52 mode and display-controls mode.
#include "components/vt220/emulator/terminal_state.h"

#include "components/vt220/emulator/charwidth.h"

#include <algorithm>
#include <bit>

namespace tidewire::vt {

namespace {

constexpr char32_t kErrorGlyph = U'\u2E2E';  // SUB: the VT220's reversed question mark

int historyLines(int scrollback) { return scrollback < 0 ? (scrollback < -Screen::kMaxHistory ? Screen::kMaxHistory : -scrollback) : scrollback; }

}  // namespace

TerminalState::TerminalState(const Settings& settings, TerminalEvents* events)
    : m_settings(settings),
      m_events(events ? events : &m_noEvents),
      m_screen(settings.cols, settings.rows, historyLines(settings.scrollback)) {
    m_baseCols = m_screen.cols();
    hardReset();
}

void TerminalState::setSettings(const Settings& settings) {
    Settings before = m_settings;
    m_settings = settings;
    if (settings.emulation != before.emulation) setLevel(settings.emulation);
    if (settings.autoWrap != before.autoWrap) m_autoWrap = settings.autoWrap;
    if (settings.localEcho != before.localEcho) m_localEcho = settings.localEcho;
    if (settings.scroll != before.scroll) m_smoothScroll = settings.scroll == ScrollMode::Smooth;
    if (settings.inverseVideo != before.inverseVideo) {
        m_reverseScreen = settings.inverseVideo;
        m_screen.damageAll();
    }
    if (settings.displayControls != before.displayControls) m_displayControls = settings.displayControls;
    if (settings.encoding != before.encoding) applyEncoding();
    if (settings.keypadApplication != before.keypadApplication) m_keypadApp = settings.keypadApplication;
    if (settings.cursorKeysApplication != before.cursorKeysApplication) m_cursorKeysApp = settings.cursorKeysApplication;
    if (settings.nationality != before.nationality && m_nationalMode) resetCharsets();
    if (historyLines(settings.scrollback) != m_screen.historyCapacity()) {
        m_screen.setHistoryCapacity(historyLines(settings.scrollback));
    }
    if (settings.cols != before.cols || settings.rows != before.rows) resize(settings.cols, settings.rows);
    modesChanged();
}

void TerminalState::setLevel(Emulation level) {
    m_vt52 = level == Emulation::VT52;
    m_level = m_vt52 ? Emulation::VT100 : level;
    m_vt52Graphics = false;
    m_parser.setVt52(m_vt52);
    applyEncoding();
    updateTables();
}

void TerminalState::applyEncoding() {
    m_parser.setUtf8(utf8());
    m_parser.setC1Recognized(atVt220() && !m_vt52 && !utf8());
    m_displayDecoder.reset();
}

void TerminalState::enterVt52() {
    m_vt52 = true;
    m_vt52Graphics = false;
    m_parser.setVt52(true);
    m_parser.setC1Recognized(false);
    updateTables();
    modesChanged();
}

// DECSTR: the modes and state a soft reset names; screen, cursor position and tabs stay.
void TerminalState::softReset() {
    m_cursorVisible = true;
    m_insert = false;
    m_originMode = false;
    m_autoWrap = false;
    m_nationalMode = false;
    m_keyboardLocked = false;
    m_keypadApp = false;
    m_cursorKeysApp = false;
    m_top = 0;
    m_bottom = m_screen.rows() - 1;
    m_attrs = AttrNone;
    m_pendingWrap = false;
    m_singleShift = 0;
    resetCharsets();
    m_saved = Saved{};
    m_saved.g[0] = m_saved.g[1] = m_g[0];
    modesChanged();
}

// RIS: back to the set-up, screen cleared, cursor home, keys and printer modes cleared.
void TerminalState::hardReset() {
    m_parser.reset();
    m_userKeys.clear();
    m_printerController = false;
    m_autoPrint = false;
    m_printFormFeed = false;
    m_printFullScreen = true;
    m_printerHeld.clear();
    m_inUdk = false;
    setLevel(m_settings.emulation);
    if (m_screen.cols() != m_baseCols) setColumns(m_baseCols);
    softReset();
    m_autoWrap = m_settings.autoWrap;
    m_localEcho = m_settings.localEcho;
    m_smoothScroll = m_settings.scroll == ScrollMode::Smooth;
    m_reverseScreen = m_settings.inverseVideo;
    m_keypadApp = m_settings.keypadApplication;
    m_cursorKeysApp = m_settings.cursorKeysApplication;
    m_displayControls = m_settings.displayControls;
    m_displayExit = 0;
    m_newLine = false;
    m_autoRepeat = true;
    m_screen.eraseRows(0, m_screen.rows() - 1);
    m_row = m_col = 0;
    m_tabs.assign(std::size_t(m_screen.cols()), false);
    for (std::size_t c = 8; c < m_tabs.size(); c += 8) m_tabs[c] = true;
    m_screen.damageAll();
    modesChanged();
}

void TerminalState::resetCharsets() {
    Charset national = m_nationalMode ? nationalSet(m_settings.nationality) : Charset::Ascii;
    m_g[0] = m_g[1] = national;
    m_g[2] = m_g[3] = m_nationalMode ? national : Charset::DecSupplemental;
    m_gl = 0;
    m_gr = 2;
    updateTables();
}

// The byte-to-character map of GL and GR as the sets and shifts now stand; space is always space.
void TerminalState::updateTables() {
    bool graphics = m_vt52 && m_vt52Graphics;
    const CharTable& gl = charTable(graphics ? Charset::DecSpecialGraphics : m_g[m_gl]);
    const CharTable& gr = charTable(m_g[m_gr]);
    std::copy(gl.begin(), gl.end(), m_map.begin() + 0x20);
    std::copy(gr.begin(), gr.end(), m_map.begin() + 0xA0);
    m_map[0x20] = U' ';
}

void TerminalState::write(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        std::size_t used = m_printerController ? printerController(data, size)
                           : m_displayControls ? displayControls(data, size)
                                               : m_parser.feed(data, size);
        data += used;
        size -= used;
    }
}

char32_t TerminalState::mapGraphic(std::uint8_t byte) {
    if (m_singleShift) {
        const CharTable& table = charTable(m_g[m_singleShift]);
        m_singleShift = 0;
        return table[std::size_t((byte & 0x7F) - 0x20)];
    }
    return m_map[byte];
}

int TerminalState::lineWidth(int row) const {
    return m_screen.lineAttr(row) == LineAttr::Single ? m_screen.cols() : m_screen.cols() / 2;
}

void TerminalState::print(const std::uint8_t* bytes, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        if (m_pendingWrap && m_autoWrap) {
            if (m_autoPrint) autoPrintLine();
            m_col = 0;
            lineFeed();
        }
        m_pendingWrap = false;
        if (m_insert || m_singleShift) {
            putChar(mapGraphic(bytes[i++]));
            continue;
        }
        // The common case, kept in locals: a cell store may alias any member.
        const int width = lineWidth(m_row);
        const std::uint64_t proto = std::bit_cast<std::uint64_t>(Cell{0, m_attrs});
        const char32_t* map = m_map.data();
        Cell* cells = m_screen.rowCells(m_row);
        const int first = m_col;
        const int end = std::max(width, first + 1);  // the cursor's own cell at least
        int col = first;  // the next cell to fill
        // As many bytes as there are cells left on the line, or more when a byte has no
        // character in the set and takes no cell.
        while (i < size && col < end) {
            const std::size_t room = std::min(size - i, std::size_t(end - col));
            const std::uint8_t* run = bytes + i;
            Cell* out = cells + col;
            std::size_t k = 0;
            for (; k < room; ++k) {
                const char32_t ch = map[run[k]];
                if (ch == 0) break;
                // One store per cell: the character into the rest of it, whole from `proto`.
                const std::uint64_t cell = proto | std::bit_cast<std::uint64_t>(Cell{ch, 0});
                out[k] = std::bit_cast<Cell>(cell);
            }
            col += int(k);
            i += k + (k < room);  // a byte without a character is skipped
        }
        if (col > first) {
            m_screen.mendWide(m_row, first, col - 1);
            m_screen.damage(m_row, first, col - 1);
            if (col >= width) m_pendingWrap = true;
            m_col = m_pendingWrap ? col - 1 : col;
        }
    }
}

// utf-8 characters: wide ones take two cells, combining marks join the cell before. Encoded C1
// controls (U+0080..U+009F) are not acted on and not shown.
void TerminalState::printUnicode(const char32_t* chars, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t ch = chars[i];
        if (ch < 0xA0) continue;
        const int width = charWidth(ch);
        if (width == 0) {
            joinMark(ch);
            continue;
        }
        m_singleShift = 0;  // a shift maps the next ASCII character only
        putChar(ch, width == 2);
    }
}

// One character through the same wrap and insert rules as print(). A wide character that would
// start in the last column wraps whole (with auto wrap off it takes the last two columns).
void TerminalState::putChar(char32_t ch, bool wide) {
    if (ch == 0) return;
    if (m_pendingWrap && m_autoWrap) {
        if (m_autoPrint) autoPrintLine();
        m_col = 0;
        lineFeed();
    }
    m_pendingWrap = false;
    int width = lineWidth(m_row);
    const int cells = wide && width >= 2 ? 2 : 1;
    if (cells == 2 && m_col == width - 1) {
        if (m_autoWrap) {
            if (m_autoPrint) autoPrintLine();
            m_col = 0;
            lineFeed();
            width = lineWidth(m_row);
        } else {
            --m_col;
        }
    }
    if (m_insert) m_screen.shiftCells(m_row, m_col, cells);
    if (cells == 1) {
        m_screen.rowCells(m_row)[m_col] = Cell{ch, m_attrs};
    } else {
        m_screen.setWide(m_row, m_col, ch, m_attrs);
    }
    m_screen.mendWide(m_row, m_col, m_col + cells - 1);
    m_screen.damage(m_row, m_col, m_col + cells - 1);
    if (m_col + cells >= width) {
        m_pendingWrap = true;
        m_col = width - 1;
    } else {
        m_col += cells;
    }
}

// A combining mark joins the character left of the cursor (the cursor's own while a wrap is
// pending); at the start of a line there is none, and the mark is dropped.
void TerminalState::joinMark(char32_t mark) {
    int col = m_pendingWrap ? m_col : m_col - 1;
    if (col < 0) return;
    if (col > 0 && m_screen.line(m_row)[col].width == CellWidth::WideTail) --col;
    m_screen.addMark(m_row, col, mark);
}

void TerminalState::execute(std::uint8_t control) {
    switch (control) {
    case 0x05: answerback(); break;
    case 0x07: bell(); break;
    case 0x08: backspace(); break;
    case 0x09: tab(1); break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
        if (m_autoPrint) autoPrintLine();
        lineFeed();
        if (m_newLine) carriageReturn();
        break;
    case 0x0D: carriageReturn(); break;
    case 0x0E: m_gl = 1; updateTables(); break;  // SO: LS1
    case 0x0F: m_gl = 0; updateTables(); break;  // SI: LS0
    case 0x1A: putChar(kErrorGlyph); break;      // SUB
    case 0x84: lineFeed(); break;                // IND
    case 0x85: newLine(); break;                 // NEL
    case 0x88: m_tabs[std::size_t(m_col)] = true; break;  // HTS
    case 0x8D: reverseIndex(); break;            // RI
    case 0x8E: m_singleShift = 2; break;         // SS2
    case 0x8F: m_singleShift = 3; break;         // SS3
    default: break;                              // NUL, XON, XOFF and the rest: ignored
    }
}

void TerminalState::bell() { m_events->bell(); }

void TerminalState::backspace() {
    m_pendingWrap = false;
    if (m_col > 0) --m_col;
}

// Forward (count > 0) or back over tab stops; the margins stop the cursor.
void TerminalState::tab(int count) {
    m_pendingWrap = false;
    int last = lineWidth(m_row) - 1;
    for (; count > 0 && m_col < last; --count) {
        do ++m_col;
        while (m_col < last && !m_tabs[std::size_t(m_col)]);
    }
    for (; count < 0 && m_col > 0; ++count) {
        do --m_col;
        while (m_col > 0 && !m_tabs[std::size_t(m_col)]);
    }
}

void TerminalState::lineFeed() {
    m_pendingWrap = false;
    if (m_row == m_bottom) {
        m_screen.scroll(m_top, m_bottom, 1, true);
    } else if (m_row < m_screen.rows() - 1) {
        ++m_row;
    }
    clampCursor();
}

void TerminalState::reverseIndex() {
    m_pendingWrap = false;
    if (m_row == m_top) {
        m_screen.scroll(m_top, m_bottom, -1);
    } else if (m_row > 0) {
        --m_row;
    }
    clampCursor();
}

void TerminalState::newLine() {
    carriageReturn();
    lineFeed();
}

// Absolute screen position, kept on the screen (and inside the margins in origin mode).
void TerminalState::moveTo(int row, int col) {
    m_pendingWrap = false;
    int low = m_originMode ? m_top : 0;
    int high = m_originMode ? m_bottom : m_screen.rows() - 1;
    m_row = std::clamp(row, low, high);
    m_col = col;
    clampCursor();
}

void TerminalState::clampCursor() {
    m_row = std::clamp(m_row, 0, m_screen.rows() - 1);
    m_col = std::clamp(m_col, 0, lineWidth(m_row) - 1);
}

void TerminalState::saveCursor() {
    m_saved.row = m_row;
    m_saved.col = m_col;
    m_saved.pendingWrap = m_pendingWrap;
    m_saved.attrs = m_attrs;
    m_saved.originMode = m_originMode;
    std::copy(std::begin(m_g), std::end(m_g), std::begin(m_saved.g));
    m_saved.gl = m_gl;
    m_saved.gr = m_gr;
}

void TerminalState::restoreCursor() {
    m_row = m_saved.row;
    m_col = m_saved.col;
    clampCursor();
    m_pendingWrap = m_saved.pendingWrap && m_col == lineWidth(m_row) - 1;
    m_attrs = m_saved.attrs;
    m_originMode = m_saved.originMode;
    std::copy(std::begin(m_saved.g), std::end(m_saved.g), std::begin(m_g));
    m_gl = m_saved.gl;
    m_gr = m_saved.gr;
    m_singleShift = 0;
    updateTables();
}

// DECALN: the screen full of E, margins reset, cursor home.
void TerminalState::alignmentPattern() {
    m_top = 0;
    m_bottom = m_screen.rows() - 1;
    for (int r = 0; r < m_screen.rows(); ++r) {
        m_screen.setLineAttr(r, LineAttr::Single);
        Cell* cells = m_screen.rowCells(r);
        std::fill(cells, cells + m_screen.cols(), Cell{U'E', AttrNone});
        m_screen.damage(r, 0, m_screen.cols() - 1);
    }
    m_originMode = false;
    moveTo(0, 0);
}

void TerminalState::setLineAttr(LineAttr attr) {
    m_screen.setLineAttr(m_row, attr);
    clampCursor();
    if (m_col < lineWidth(m_row) - 1) m_pendingWrap = false;
}

// DECCOLM and the return from it: new width, screen cleared, margins reset, cursor home.
void TerminalState::setColumns(int cols) {
    m_screen.resize(cols, m_screen.rows(), m_row);
    m_screen.eraseRows(0, m_screen.rows() - 1);
    resizeTabs();
    m_top = 0;
    m_bottom = m_screen.rows() - 1;
    m_row = m_col = 0;
    m_pendingWrap = false;
    m_events->resized(m_screen.cols(), m_screen.rows());
}

// Tab stops keep their places; new columns get a stop every 8.
void TerminalState::resizeTabs() {
    std::size_t before = m_tabs.size();
    m_tabs.resize(std::size_t(m_screen.cols()), false);
    for (std::size_t c = (before + 7) / 8 * 8; c < m_tabs.size(); c += 8) m_tabs[c] = c != 0;
}

void TerminalState::resize(int cols, int rows) {
    m_row = m_screen.resize(cols, rows, m_row);
    m_baseCols = m_screen.cols();
    resizeTabs();
    m_top = 0;
    m_bottom = m_screen.rows() - 1;
    clampCursor();
    if (m_col < lineWidth(m_row) - 1) m_pendingWrap = false;
    m_events->resized(m_screen.cols(), m_screen.rows());
}

Modes TerminalState::modes() const {
    Modes m;
    m.emulation = m_vt52 ? Emulation::VT52 : m_level;
    m.keyboardLocked = m_keyboardLocked;
    m.insert = m_insert;
    m.localEcho = m_localEcho;
    m.newLine = m_newLine;
    m.cursorKeysApplication = m_cursorKeysApp;
    m.keypadApplication = m_keypadApp;
    m.columns132 = m_screen.cols() == 132;
    m.smoothScroll = m_smoothScroll;
    m.reverseScreen = m_reverseScreen;
    m.originMode = m_originMode;
    m.autoWrap = m_autoWrap;
    m.autoRepeat = m_autoRepeat;
    m.cursorVisible = m_cursorVisible;
    m.nationalReplacement = m_nationalMode;
    m.displayControls = m_displayControls;
    m.printerController = m_printerController;
    m.autoPrint = m_autoPrint;
    m.userKeysLocked = m_userKeys.locked();
    return m;
}

void TerminalState::escDispatch(const Sequence& seq) {
    if (seq.intermediateCount == 0) {
        switch (seq.final) {
        case '7': saveCursor(); break;
        case '8': restoreCursor(); break;
        case '=': m_keypadApp = true; modesChanged(); break;
        case '>': m_keypadApp = false; modesChanged(); break;
        case 'c': hardReset(); break;
        case 'Z': identify(); break;  // DECID
        case 'n': m_gl = 2; updateTables(); break;  // LS2
        case 'o': m_gl = 3; updateTables(); break;  // LS3
        case '~': m_gr = 1; updateTables(); break;  // LS1R
        case '}': m_gr = 2; updateTables(); break;  // LS2R
        case '|': m_gr = 3; updateTables(); break;  // LS3R
        default: break;
        }
        return;
    }
    char first = seq.intermediates[0];
    if (first == '#' && seq.intermediateCount == 1) {
        switch (seq.final) {
        case '3': setLineAttr(LineAttr::DoubleTop); break;
        case '4': setLineAttr(LineAttr::DoubleBottom); break;
        case '5': setLineAttr(LineAttr::Single); break;
        case '6': setLineAttr(LineAttr::DoubleWidth); break;
        case '8': alignmentPattern(); break;
        default: break;
        }
    } else if (first == ' ' && seq.intermediateCount == 1 && atVt220()) {
        if (seq.final == 'F') m_level = Emulation::VT220_7Bit;  // S7C1T
        if (seq.final == 'G') m_level = Emulation::VT220_8Bit;  // S8C1T
        modesChanged();
    } else {
        designate(seq);
    }
}

void TerminalState::vt52Dispatch(char final) {
    switch (final) {
    case 'A': moveTo(m_row - 1, m_col); break;
    case 'B': moveTo(m_row + 1, m_col); break;
    case 'C': moveTo(m_row, m_col + 1); break;
    case 'D': moveTo(m_row, m_col - 1); break;
    case 'F': m_vt52Graphics = true; updateTables(); break;
    case 'G': m_vt52Graphics = false; updateTables(); break;
    case 'H': moveTo(0, 0); break;
    case 'I': reverseIndex(); break;
    case 'J':
        m_screen.erase(m_row, m_col, m_screen.cols() - 1);
        m_screen.eraseRows(m_row + 1, m_screen.rows() - 1);
        break;
    case 'K': m_screen.erase(m_row, m_col, m_screen.cols() - 1); break;
    case 'Z': identify(); break;
    case '=': m_keypadApp = true; modesChanged(); break;
    case '>': m_keypadApp = false; modesChanged(); break;
    case '<': setLevel(Emulation::VT100); modesChanged(); break;  // a VT220 leaves VT52 for VT100 mode
    case '^': m_autoPrint = true; modesChanged(); break;
    case '_': m_autoPrint = false; modesChanged(); break;
    case ']': printLines(0, m_screen.rows() - 1); break;
    case 'V': printLines(m_row, m_row); break;
    case 'W':
        m_printerController = true;
        m_parser.pause();
        modesChanged();
        break;
    default: break;
    }
}

void TerminalState::vt52CursorPosition(int row, int col) {
    m_pendingWrap = false;
    if (row >= 0 && row < m_screen.rows()) m_row = row;  // a row off the screen leaves the row
    m_col = std::min(col, m_screen.cols() - 1);
    clampCursor();
}

// Display-controls mode: every byte is shown; LF, VT and FF also start a new line. CSI 3 l,
// in either form (in utf-8 only the 7-bit one), still ends the mode after it has been shown.
// In utf-8 the bytes from 0x80 are shown as the characters they encode.
std::size_t TerminalState::displayControls(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size;) {
        std::uint8_t b = data[i++];
        if (utf8() && (b >= 0x80 || m_displayDecoder.pending())) {
            char32_t ch = 0;
            const Utf8Decoder::Result result = m_displayDecoder.feed(b, ch);
            if (result == Utf8Decoder::Result::Pending) continue;
            if (result == Utf8Decoder::Result::CutShort) --i;  // b starts afresh
            if (ch >= 0x80 && ch < 0xA0) {
                putChar(kC1Picture + ch);
            } else {
                printUnicode(&ch, 1);
            }
            m_displayExit = 0;
            continue;
        }
        if (b < 0x20) {
            putChar(char32_t(0x2400 + b));
        } else if (b == 0x7F) {
            putChar(U'\u2421');
        } else if (b >= 0x80 && b < 0xA0) {
            putChar(kC1Picture + b);
        } else if (char32_t ch = mapGraphic(b)) {
            putChar(ch);
        }
        if (b == 0x0A || b == 0x0B || b == 0x0C) newLine();
        if (b == 0x1B) {
            m_displayExit = 1;
        } else if ((b == 0x9B && !utf8()) || (m_displayExit == 1 && b == '[')) {
            m_displayExit = 2;
        } else if (m_displayExit == 2 && b == '3') {
            m_displayExit = 3;
        } else if (m_displayExit == 3 && b == 'l') {
            m_displayExit = 0;
            m_displayControls = false;
            modesChanged();
            return i;
        } else {
            m_displayExit = 0;
        }
    }
    return size;
}

}  // namespace tidewire::vt
