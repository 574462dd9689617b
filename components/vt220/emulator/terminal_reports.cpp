// Answers to the host: device attributes (as a VT220, or a VT100 at that level), device status
// and the VT220's printer, user-defined key and keyboard reports, terminal parameters, DECID
// and answerback. Replies use 8-bit controls only at the VT220 level with S8C1T in effect.
#include "components/vt220/emulator/terminal_state.h"

namespace tidewire::vt {

namespace {

// The keyboard language code of the ?26n report.
int languageCode(Nationality n) {
    switch (n) {
    case Nationality::NorthAmerican: return 1;
    case Nationality::British: return 2;
    case Nationality::FrenchCanadian: return 4;
    case Nationality::Finnish: return 6;
    case Nationality::German: return 7;
    case Nationality::Dutch: return 8;
    case Nationality::Italian: return 9;
    case Nationality::Swiss: return 11;
    case Nationality::Swedish: return 12;
    case Nationality::NorwegianDanish: return 13;
    case Nationality::French: return 14;
    case Nationality::Spanish: return 15;
    }
    return 1;
}

}  // namespace

void TerminalState::reply(std::string_view body) {
    std::string bytes = csi();
    bytes += body;
    m_events->sendToHost(bytes);
}

void TerminalState::deviceAttributes(const Sequence& seq) {
    if (seq.param(0, 0) != 0) return;
    if (seq.prefix == '>') {
        if (atVt220()) reply(">1;10;0c");
        return;
    }
    // 132 columns, printer port, selective erase, user-defined keys, national sets.
    reply(atVt220() ? "?62;1;2;6;8;9c" : "?1;2c");
}

void TerminalState::identify() {
    if (m_vt52) {
        m_events->sendToHost("\x1B/Z");
        return;
    }
    deviceAttributes(Sequence{});
}

void TerminalState::deviceStatus(const Sequence& seq) {
    int p = seq.param(0, 0);
    if (!seq.prefix) {
        if (p == 5) reply("0n");
        if (p == 6) {
            int row = m_row + 1 - (m_originMode ? m_top : 0);
            reply(std::to_string(row) + ";" + std::to_string(m_col + 1) + "R");
        }
        return;
    }
    if (!atVt220()) return;
    if (p == 15) {
        switch (m_events->printerStatus()) {
        case PrinterStatus::Ready: reply("?10n"); break;
        case PrinterStatus::NotReady: reply("?11n"); break;
        case PrinterStatus::None: reply("?13n"); break;
        }
    } else if (p == 25) {
        reply(m_userKeys.locked() ? "?21n" : "?20n");
    } else if (p == 26) {
        reply("?27;" + std::to_string(languageCode(m_settings.nationality)) + "n");
    }
}

// DECREQTPARM: no parity, 8 bits, 9600 baud both ways, clock multiplier 1, no flags.
void TerminalState::terminalParameters(const Sequence& seq) {
    int p = seq.param(0, 0);
    if (p > 1) return;
    reply(std::to_string(p + 2) + ";1;1;112;112;1;0x");
}

void TerminalState::answerback() {
    std::string bytes = decodeAnswerback(m_settings.answerback, m_settings.encoding);
    if (!bytes.empty()) m_events->sendToHost(bytes);
}

}  // namespace tidewire::vt
