// The printer: printer controller mode (bytes pass to the printer until CSI 4 i, or ESC X in
// VT52 mode, which is not printed), auto print of each line the cursor leaves, print screen and
// print cursor line. A printer that cannot take bytes gets them dropped with an error reported.
// In utf-8 only the 7-bit CSI 4 i ends the printer controller: 0x9B is part of characters there.
// All of it is the host's printing but the Print Screen key's, so the owner can ask about it.
#include "components/vt220/emulator/terminal_state.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tidewire::vt {

namespace {

// A plain-text stand-in for a character a page printer's ISO-8859-1 font lacks.
char plainFallback(char32_t ch) {
    switch (ch) {
    case U'─': case U'⎺': case U'⎻': case U'⎼': case U'⎽': return '-';
    case U'│': return '|';
    case U'┘': case U'┐': case U'┌': case U'└': case U'┼':
    case U'├': case U'┤': case U'┴': case U'┬': return '+';
    case U'◆': return '*';
    case U'▒': return '#';
    case U'≤': return '<';
    case U'≥': return '>';
    case U'π': return 'p';
    case U'≠': return '#';
    default: return '?';
    }
}

}  // namespace

void TerminalState::mediaCopy(const Sequence& seq) {
    int p = seq.param(0, 0);
    if (seq.prefix == '?') {
        if (p == 1) printLines(m_row, m_row);
        if (p == 4) m_autoPrint = false;
        if (p == 5) m_autoPrint = true;
        modesChanged();
        return;
    }
    if (p == 0) printScreen();
    if (p == 5) {
        m_printerController = true;
        m_printerHeld.clear();
        m_parser.pause();
        modesChanged();
    }
}

void TerminalState::printScreen(bool forUser) {
    if (m_printFullScreen) {
        printLines(0, m_screen.rows() - 1, forUser);
    } else {
        printLines(m_top, m_bottom, forUser);
    }
    if (m_printFormFeed) toPrinter("\f", forUser);
}

void TerminalState::printLines(int first, int last, bool forUser) {
    std::string out;
    for (int r = first; r <= last; ++r) {
        out += printableLine(r);
        out += "\r\n";
    }
    toPrinter(out, forUser);
}

void TerminalState::autoPrintLine() { toPrinter(printableLine(m_row) + "\r\n"); }

// A screen line for the printer, without trailing blanks. Normal print mode writes ISO-8859-1
// text; transparent mode writes what a DEC printer takes: 8-bit DEC supplemental codes and the
// special graphics through a G0 designation. In utf-8 the text is UTF-8 (with its combining
// marks), and transparent mode still designates the special graphics.
std::string TerminalState::printableLine(int row) const {
    LineView line = m_screen.line(row);
    int end = lineWidth(row);
    while (end > 0 && line[end - 1].ch == U' ' && !line[end - 1].marks) --end;
    bool transparent = m_settings.printMode == PrintMode::Transparent;
    bool graphics = false;
    std::string out;
    for (int c = 0; c < end; ++c) {
        if (line[c].width == CellWidth::WideTail) continue;
        char32_t ch = line[c].ch;
        std::uint8_t special = ch >= 0x80 ? nationalCode(Charset::DecSpecialGraphics, ch) : 0;
        std::uint8_t supplemental = ch >= 0x80 ? nationalCode(Charset::DecSupplemental, ch) : 0;
        if (transparent && special && !supplemental && !(ch <= 0xFF)) {
            if (!graphics) out += "\x1B(0";
            graphics = true;
            out += char(special);
            continue;
        }
        if (graphics) out += "\x1B(B";
        graphics = false;
        if (utf8()) {
            appendUtf8(out, ch);
            for (char32_t mark : line.marks(c)) appendUtf8(out, mark);
        } else if (ch < 0x80) {
            out += char(ch);
        } else if (transparent && supplemental) {
            out += char(supplemental | 0x80);
        } else if (ch <= 0xFF) {
            out += char(ch);
        } else {
            out += plainFallback(ch);
        }
    }
    if (graphics) out += "\x1B(B";
    return out;
}

void TerminalState::toPrinter(std::string_view bytes, bool forUser) {
    if (bytes.empty() || (forUser ? m_events->print(bytes) : m_events->printFromHost(bytes))) return;
    m_events->error(ErrorCode::PrinterUnavailable,
                    "The printer is not available; " + std::to_string(bytes.size()) + " bytes were not printed.");
}

// Passes bytes to the printer until the sequence that ends the mode; a possible end split across
// writes is held back until it is decided. Returns the bytes consumed.
std::size_t TerminalState::printerController(const std::uint8_t* data, std::size_t size) {
    std::array<std::string_view, 2> ends = {m_vt52 ? std::string_view("\x1BX") : std::string_view("\x1B[4i"),
                                            m_vt52 || !atVt220() || utf8() ? std::string_view() : std::string_view("\x9B" "4i")};
    auto isPrefix = [&](const std::string& held) {
        return std::any_of(ends.begin(), ends.end(), [&](std::string_view e) { return !e.empty() && e.starts_with(held); });
    };
    m_printerOut.clear();
    std::size_t i = 0;
    while (i < size && m_printerController) {
        if (m_printerHeld.empty()) {
            std::size_t run = 0;
            while (i + run < size && data[i + run] != 0x1B && data[i + run] != 0x9B) ++run;
            m_printerOut.append(reinterpret_cast<const char*>(data + i), run);
            i += run;
            if (i == size) break;
        }
        m_printerHeld += char(data[i++]);
        if (std::find(ends.begin(), ends.end(), std::string_view(m_printerHeld)) != ends.end()) {
            m_printerHeld.clear();
            m_printerController = false;
            break;
        }
        while (!m_printerHeld.empty() && !isPrefix(m_printerHeld)) {
            m_printerOut += m_printerHeld.front();
            m_printerHeld.erase(0, 1);
        }
    }
    toPrinter(m_printerOut);
    if (!m_printerController) modesChanged();
    return i;
}

}  // namespace tidewire::vt
