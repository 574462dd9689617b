// Control sequences: cursor motion, erase, insert and delete, modes, rendition, margins, tabs,
// conformance level and character-set designation.
#include "components/vt220/emulator/terminal_state.h"

#include <algorithm>

namespace tidewire::vt {

void TerminalState::csiDispatch(const Sequence& seq) {
    char inter = seq.intermediate();
    if (seq.intermediateCount > 1) return;
    if (inter == '!' && seq.final == 'p' && !seq.prefix) return softReset();
    if (inter == '"' && seq.final == 'p' && !seq.prefix) return selectConformance(seq);
    if (inter == '"' && seq.final == 'q' && !seq.prefix) {  // DECSCA
        int p = seq.param(0, 0);
        if (p == 1) m_attrs |= AttrProtected;
        if (p == 0 || p == 2) m_attrs &= std::uint8_t(~AttrProtected);
        return;
    }
    if (inter) return;
    if (seq.prefix == '>') {
        if (seq.final == 'c') deviceAttributes(seq);
        return;
    }
    if (seq.prefix && seq.prefix != '?') return;
    bool dec = seq.prefix == '?';
    switch (seq.final) {
    case 'h': setModes(seq, true); break;
    case 'l': setModes(seq, false); break;
    case 'J':
    case 'K': eraseSequence(seq); break;
    case 'n': deviceStatus(seq); break;
    case 'i': mediaCopy(seq); break;
    default:
        if (dec) break;
        switch (seq.final) {
        case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': case 'H':
        case 'I': case 'Z': case 'd': case 'f': case '`':
            cursorSequence(seq);
            break;
        case 'X': eraseSequence(seq); break;
        case '@': case 'P': case 'L': case 'M': case 'S': case 'T': editSequence(seq); break;
        case 'm': selectRendition(seq); break;
        case 'r': setMargins(seq); break;
        case 'g': clearTabs(seq.param(0, 0)); break;
        case 'c': deviceAttributes(seq); break;
        case 'x': terminalParameters(seq); break;
        default: break;
        }
    }
}

void TerminalState::cursorSequence(const Sequence& seq) {
    int n = seq.param(0, 1);
    int origin = m_originMode ? m_top : 0;
    m_pendingWrap = false;
    switch (seq.final) {
    case 'A':  // CUU: the top margin stops it when the cursor starts below it
    case 'F':
        m_row = std::max(m_row - n, m_row >= m_top ? m_top : 0);
        if (seq.final == 'F') m_col = 0;
        break;
    case 'B':  // CUD
    case 'E':
        m_row = std::min(m_row + n, m_row <= m_bottom ? m_bottom : m_screen.rows() - 1);
        if (seq.final == 'E') m_col = 0;
        break;
    case 'C': m_col = std::min(m_col + n, lineWidth(m_row) - 1); break;
    case 'D': m_col = std::max(m_col - n, 0); break;
    case 'G':
    case '`': m_col = n - 1; break;
    case 'd': moveTo(origin + n - 1, m_col); break;
    case 'H':
    case 'f': moveTo(origin + n - 1, seq.param(1, 1) - 1); break;
    case 'I': tab(n); break;
    case 'Z': tab(-n); break;
    default: break;
    }
    clampCursor();
}

// ED, EL (and their selective forms DECSED, DECSEL, which keep protected cells) and ECH.
void TerminalState::eraseSequence(const Sequence& seq) {
    bool selective = seq.prefix == '?';
    int last = m_screen.cols() - 1;
    int p = seq.param(0, 0);
    if (seq.final == 'X') {
        m_screen.erase(m_row, m_col, m_col + seq.param(0, 1) - 1);
    } else if (seq.final == 'K') {
        if (p == 0) m_screen.erase(m_row, m_col, last, selective);
        if (p == 1) m_screen.erase(m_row, 0, m_col, selective);
        if (p == 2) m_screen.erase(m_row, 0, last, selective);
    } else if (p == 0) {
        m_screen.erase(m_row, m_col, last, selective);
        m_screen.eraseRows(m_row + 1, m_screen.rows() - 1, selective);
    } else if (p == 1) {
        m_screen.eraseRows(0, m_row - 1, selective);
        m_screen.erase(m_row, 0, m_col, selective);
    } else if (p == 2) {
        m_screen.eraseRows(0, m_screen.rows() - 1, selective);
    }
}

// ICH, DCH, IL, DL, SU, SD. Lines are inserted and deleted only inside the margins.
void TerminalState::editSequence(const Sequence& seq) {
    int n = seq.param(0, 1);
    m_pendingWrap = false;
    bool inMargins = m_row >= m_top && m_row <= m_bottom;
    switch (seq.final) {
    case '@': m_screen.shiftCells(m_row, m_col, n); break;
    case 'P': m_screen.shiftCells(m_row, m_col, -n); break;
    case 'L':
        if (inMargins) m_screen.scroll(m_row, m_bottom, -n);
        if (inMargins) m_col = 0;
        break;
    case 'M':
        if (inMargins) m_screen.scroll(m_row, m_bottom, n);
        if (inMargins) m_col = 0;
        break;
    case 'S': m_screen.scroll(m_top, m_bottom, n, true); break;
    case 'T': m_screen.scroll(m_top, m_bottom, -n); break;
    default: break;
    }
}

void TerminalState::setModes(const Sequence& seq, bool on) {
    for (int i = 0; i < seq.paramCount; ++i) {
        int mode = int(seq.params[i]);
        if (seq.prefix == '?') {
            setDecMode(mode, on);
        } else {
            setAnsiMode(mode, on);
        }
    }
    modesChanged();
}

void TerminalState::setAnsiMode(int mode, bool on) {
    switch (mode) {
    case 2: m_keyboardLocked = on; break;  // KAM
    case 3:                                // CRM: show controls from the next byte on
        m_displayControls = on;
        m_displayExit = 0;
        if (on) m_parser.pause();
        break;
    case 4: m_insert = on; break;          // IRM
    case 12: m_localEcho = !on; break;     // SRM: set means no local echo
    case 20: m_newLine = on; break;        // LNM
    default: break;
    }
}

void TerminalState::setDecMode(int mode, bool on) {
    switch (mode) {
    case 1: m_cursorKeysApp = on; break;
    case 2:
        if (!on) enterVt52();
        break;
    case 3: setColumns(on ? 132 : 80); break;
    case 4: m_smoothScroll = on; break;
    case 5:
        m_reverseScreen = on;
        m_screen.damageAll();
        break;
    case 6:
        m_originMode = on;
        moveTo(on ? m_top : 0, 0);
        break;
    case 7: m_autoWrap = on; break;
    case 8: m_autoRepeat = on; break;
    case 18: m_printFormFeed = on; break;   // DECPFF
    case 19: m_printFullScreen = on; break; // DECPEX
    case 25: m_cursorVisible = on; break;
    case 42:
        if (atVt220()) {
            m_nationalMode = on;
            resetCharsets();
        }
        break;
    case 66: m_keypadApp = on; break;       // DECNKM
    default: break;
    }
}

void TerminalState::selectRendition(const Sequence& seq) {
    if (seq.paramCount == 0) {
        m_attrs &= AttrProtected;
        return;
    }
    for (int i = 0; i < seq.paramCount; ++i) {
        switch (seq.params[i]) {
        case 0: m_attrs &= AttrProtected; break;
        case 1: m_attrs |= AttrBold; break;
        case 4: m_attrs |= AttrUnderline; break;
        case 5: m_attrs |= AttrBlink; break;
        case 7: m_attrs |= AttrReverse; break;
        case 8: m_attrs |= AttrInvisible; break;
        case 22: m_attrs &= std::uint8_t(~AttrBold); break;
        case 24: m_attrs &= std::uint8_t(~AttrUnderline); break;
        case 25: m_attrs &= std::uint8_t(~AttrBlink); break;
        case 27: m_attrs &= std::uint8_t(~AttrReverse); break;
        case 28: m_attrs &= std::uint8_t(~AttrInvisible); break;
        default: break;  // colours and the rest: a VT220 has none
        }
    }
}

// DECSTBM: a region of at least two lines; the cursor goes home.
void TerminalState::setMargins(const Sequence& seq) {
    int top = seq.param(0, 1);
    int bottom = std::min(seq.param(1, m_screen.rows()), m_screen.rows());
    if (top >= bottom) return;
    m_top = top - 1;
    m_bottom = bottom - 1;
    moveTo(m_originMode ? m_top : 0, 0);
}

void TerminalState::clearTabs(int which) {
    if (which == 0) m_tabs[std::size_t(m_col)] = false;
    if (which == 3) std::fill(m_tabs.begin(), m_tabs.end(), false);
}

// DECSCL: 61 is VT100; 62 and up the VT220, with 7-bit controls when the second parameter is 1.
void TerminalState::selectConformance(const Sequence& seq) {
    int level = seq.param(0, 0);
    int controls = seq.paramCount > 1 ? int(seq.params[1]) : 0;
    if (level == 61) {
        setLevel(Emulation::VT100);
    } else if (level >= 62 && level <= 65) {
        setLevel(controls == 1 ? Emulation::VT220_7Bit : Emulation::VT220_8Bit);
    } else {
        return;
    }
    softReset();
}

// SCS: ( ) * + designate a 94-character set into G0..G3, - . / a 96-character set into G1..G3.
void TerminalState::designate(const Sequence& seq) {
    static constexpr char kSlots[] = "()*+-./";
    char first = seq.intermediates[0];
    const char* at = std::find(kSlots, kSlots + 7, first);
    if (at == kSlots + 7) return;
    int index = int(at - kSlots);
    bool ninetySix = index >= 4;
    int g = ninetySix ? index - 3 : index;
    char percent = seq.intermediateCount == 2 ? seq.intermediates[1] : 0;
    if (auto set = designated(ninetySix, percent, seq.final)) {
        m_g[g] = *set;
        updateTables();
    }
}

}  // namespace tidewire::vt
