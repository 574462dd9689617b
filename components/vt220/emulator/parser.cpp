// DEC's parser state machine over bytes, with a fast path for runs of graphic characters and for
// the data of device control strings. Every state change happens before the action it causes,
// so an action may pause the parser or switch it to VT52 mode safely.
#include "components/vt220/emulator/parser.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace tidewire::vt {

namespace {

constexpr std::uint8_t CAN = 0x18, SUB = 0x1A, ESC = 0x1B, BEL = 0x07;
constexpr std::uint8_t DCS = 0x90, SOS = 0x98, CSI = 0x9B, ST = 0x9C, OSC = 0x9D, PM = 0x9E, APC = 0x9F;

bool isGraphic(std::uint8_t c) { return (c >= 0x20 && c < 0x7F) || c >= 0xA0; }
bool isC0(std::uint8_t c) { return c < 0x20; }
bool isC1(std::uint8_t c) { return c >= 0x80 && c < 0xA0; }
bool isStringData(std::uint8_t c) { return isGraphic(c) || (isC0(c) && c != CAN && c != SUB && c != ESC); }

// Eight bytes at once: true when all of them are printable ASCII (0x20..0x7E), the bulk of text.
bool allPrintableAscii(const std::uint8_t* data) {
    std::uint64_t word;
    std::memcpy(&word, data, sizeof word);
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
    const std::uint64_t below = word - kOnes * 0x20;           // high bit set where a byte < 0x20
    const std::uint64_t above = word + kOnes * (0x80 - 0x7F);  // high bit set where a byte >= 0x7F
    return ((below | above | word) & kHigh) == 0;
}

}  // namespace

std::size_t Parser::feed(const std::uint8_t* data, std::size_t size) {
    m_paused = false;
    std::size_t i = 0;
    while (i < size && !m_paused) {
        switch (m_state) {
        case State::Ground: i += ground(data + i, size - i); break;
        case State::CsiEntry:
        case State::CsiParam: i += csiParams(data + i, size - i); break;
        case State::DcsPassthrough:
            if (stringData(data[i])) {
                std::size_t run = 1;
                while (i + run < size && stringData(data[i + run])) ++run;
                m_actions.dcsPut(data + i, run);
                i += run;
                break;
            }
            [[fallthrough]];
        default: byte(data[i++]); break;
        }
    }
    return i;
}

// In utf-8 anything from 0x80 is decoded, and only printable ASCII takes the run.
std::size_t Parser::ground(const std::uint8_t* data, std::size_t size) {
    if (m_utf8 && (data[0] >= 0x80 || m_decoder.pending())) return decodeRun(data, size);
    std::size_t run = 0;
    while (run + 8 <= size && allPrintableAscii(data + run)) run += 8;
    if (m_utf8) {
        while (run < size && data[run] >= 0x20 && data[run] < 0x7F) ++run;
    } else {
        while (run < size && isGraphic(data[run])) ++run;
    }
    if (run > 0) {
        m_actions.print(data, run);
        return run;
    }
    byte(data[0]);
    return 1;
}

// The characters of non-ASCII text that come in a row, shown together. A byte that cuts a
// character short is left for the caller to read afresh (after the U+FFFD for that character).
std::size_t Parser::decodeRun(const std::uint8_t* data, std::size_t size) {
    char32_t chars[64];
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < size && count < std::size(chars) && (data[i] >= 0x80 || m_decoder.pending())) {
        switch (m_decoder.feed(data[i], chars[count])) {
        case Utf8Decoder::Result::Pending: ++i; break;
        case Utf8Decoder::Result::Char: ++i; ++count; break;
        case Utf8Decoder::Result::CutShort: ++count; break;
        }
    }
    if (count > 0) m_actions.printUnicode(chars, count);
    return i;
}

// The digits and separators of a control sequence's parameters, the bulk of most sequences, on a
// short path; everything else (and the state change it brings) goes through csi().
std::size_t Parser::csiParams(const std::uint8_t* data, std::size_t size) {
    std::size_t n = 0;
    while (n < size && ((data[n] >= '0' && data[n] <= '9') || data[n] == ';')) param(data[n++]);
    if (n == 0) {
        byte(data[0]);
        return 1;
    }
    enter(State::CsiParam);
    return n;
}

void Parser::setVt52(bool on) {
    if (on == m_vt52) return;
    m_vt52 = on;
    if (m_state != State::Ground) reset();
}

// In utf-8 the bytes of a character are string data too.
bool Parser::stringData(std::uint8_t c) const { return isStringData(c) || (m_utf8 && c >= 0x80); }

void Parser::setUtf8(bool on) {
    if (on == m_utf8) return;
    m_utf8 = on;
    m_decoder.reset();
}

void Parser::reset() {
    leaveString(false);
    clear();
    m_decoder.reset();
}

void Parser::byte(std::uint8_t c) {
    if (anywhere(c)) return;
    if (m_utf8 && c >= 0x80) return;  // part of a character, which no sequence takes
    switch (m_state) {
    case State::Ground:
        if (isC0(c)) m_actions.execute(c);  // DEL is ignored
        break;
    case State::Escape:
    case State::EscapeIntermediate:
        escape(c);
        break;
    case State::CsiEntry:
    case State::CsiParam:
    case State::CsiIntermediate:
    case State::CsiIgnore:
        csi(c);
        break;
    case State::DcsEntry:
    case State::DcsParam:
    case State::DcsIntermediate:
        dcs(c);
        break;
    case State::DcsEscape:
        if (c == '\\') {
            leaveString(true);
            return;
        }
        leaveString(false);  // the ESC began a sequence of its own
        enter(State::Escape);
        clear();
        escape(c);
        break;
    case State::DcsPassthrough:  // only DEL gets here
    case State::DcsIgnore:
    case State::StringIgnore:
        break;
    case State::OscString:
        if (c == BEL) enter(State::Ground);  // the common host habit of ending OSC with BEL
        break;
    case State::Vt52Escape:
    case State::Vt52Row:
    case State::Vt52Col:
        vt52(c);
        break;
    }
}

// Transitions that apply in every state: CAN, SUB, ESC and the 8-bit C1 controls.
bool Parser::anywhere(std::uint8_t c) {
    bool inDcs = m_state == State::DcsPassthrough;
    if (c == CAN || c == SUB) {
        leaveString(false);
        m_actions.execute(c);
        return true;
    }
    if (c == ESC) {
        if (inDcs) {
            enter(State::DcsEscape);  // ESC \ is ST; the next byte decides
            return true;
        }
        leaveString(false);
        enter(m_vt52 ? State::Vt52Escape : State::Escape);
        clear();
        return true;
    }
    if (!isC1(c)) return false;
    if (!m_c1) return true;  // not recognized at this level: ignored
    leaveString(c == ST);
    c1(c);
    return true;
}

// Ends a DCS (or any string) when one is in progress.
void Parser::leaveString(bool complete) {
    State was = m_state;
    enter(State::Ground);
    if (was == State::DcsPassthrough || was == State::DcsEscape) m_actions.dcsUnhook(complete);
}

void Parser::c1(std::uint8_t c) {
    clear();
    switch (c) {
    case DCS: enter(State::DcsEntry); break;
    case CSI: enter(State::CsiEntry); break;
    case OSC: enter(State::OscString); break;
    case SOS:
    case PM:
    case APC: enter(State::StringIgnore); break;
    case ST: enter(State::Ground); break;
    default:
        enter(State::Ground);
        m_actions.execute(c);
    }
}

void Parser::escape(std::uint8_t c) {
    if (isC0(c)) {
        m_actions.execute(c);
        return;
    }
    if (c >= 0x80) c &= 0x7F;
    if (c == 0x7F) return;
    if (c < 0x30) {
        collect(c);
        enter(State::EscapeIntermediate);
        return;
    }
    if (m_state == State::Escape && c >= 0x40 && c <= 0x5F && c != 'Z') {
        c1(std::uint8_t(c + 0x40));  // ESC Fe is the 7-bit form of a C1 control; ESC Z is DECID
        return;
    }
    m_seq.final = char(c);
    enter(State::Ground);
    if (!m_tooManyIntermediates) m_actions.escDispatch(m_seq);
}

void Parser::csi(std::uint8_t c) {
    if (isC0(c)) {
        m_actions.execute(c);
        return;
    }
    if (c >= 0x80) c &= 0x7F;
    if (c == 0x7F) return;
    if (m_state == State::CsiIgnore) {
        if (c >= 0x40) enter(State::Ground);
        return;
    }
    if (c >= 0x40) {
        finishParams();
        m_seq.final = char(c);
        enter(State::Ground);
        if (!m_tooManyIntermediates) m_actions.csiDispatch(m_seq);
        return;
    }
    if (c < 0x30) {
        collect(c);
        enter(State::CsiIntermediate);
    } else if (m_state == State::CsiIntermediate || c == ':') {
        enter(State::CsiIgnore);
    } else if (c >= 0x3C) {
        if (m_state == State::CsiEntry) {
            m_seq.prefix = char(c);
            enter(State::CsiParam);
        } else {
            enter(State::CsiIgnore);
        }
    } else {
        param(c);
        enter(State::CsiParam);
    }
}

void Parser::dcs(std::uint8_t c) {
    if (isC0(c)) return;
    if (c >= 0x80) c &= 0x7F;
    if (c == 0x7F) return;
    if (c >= 0x40) {
        finishParams();
        m_seq.final = char(c);
        if (m_tooManyIntermediates) {
            enter(State::DcsIgnore);
            return;
        }
        enter(State::DcsPassthrough);
        m_actions.dcsHook(m_seq);
        return;
    }
    if (c < 0x30) {
        collect(c);
        enter(State::DcsIntermediate);
    } else if (m_state == State::DcsIntermediate || c == ':') {
        enter(State::DcsIgnore);
    } else if (c >= 0x3C) {
        if (m_state == State::DcsEntry) {
            m_seq.prefix = char(c);
            enter(State::DcsParam);
        } else {
            enter(State::DcsIgnore);
        }
    } else {
        param(c);
        enter(State::DcsParam);
    }
}

void Parser::vt52(std::uint8_t c) {
    if (isC0(c)) {
        m_actions.execute(c);
        return;
    }
    if (c >= 0x80) c &= 0x7F;
    if (c == 0x7F) return;
    switch (m_state) {
    case State::Vt52Escape:
        if (c == 'Y') {
            enter(State::Vt52Row);
        } else {
            enter(State::Ground);
            m_actions.vt52Dispatch(char(c));
        }
        break;
    case State::Vt52Row:
        m_vt52Row = c - 0x20;
        enter(State::Vt52Col);
        break;
    default:
        enter(State::Ground);
        m_actions.vt52CursorPosition(m_vt52Row, c - 0x20);
    }
}

// Only what the last sequence used needs zeroing: the rest of the arrays is still zero.
void Parser::clear() {
    std::fill_n(m_seq.params, m_seq.paramCount, 0);
    std::fill_n(m_seq.intermediates, m_seq.intermediateCount, 0);
    m_seq.paramCount = 0;
    m_seq.prefix = 0;
    m_seq.intermediateCount = 0;
    m_seq.final = 0;
    m_current = 0;
    m_paramStarted = false;
    m_tooManyIntermediates = false;
}

void Parser::collect(std::uint8_t c) {
    if (m_seq.intermediateCount < Sequence::kMaxIntermediates) {
        m_seq.intermediates[m_seq.intermediateCount++] = char(c);
    } else {
        m_tooManyIntermediates = true;
    }
}

void Parser::param(std::uint8_t c) {
    m_paramStarted = true;
    if (c == ';') {
        if (m_seq.paramCount < Sequence::kMaxParams) m_seq.params[m_seq.paramCount++] = m_current;
        m_current = 0;
        return;
    }
    m_current = m_current * 10 + (c - '0');
    if (m_current > Sequence::kMaxParamValue) m_current = Sequence::kMaxParamValue;
}

void Parser::finishParams() {
    if (m_paramStarted && m_seq.paramCount < Sequence::kMaxParams) m_seq.params[m_seq.paramCount++] = m_current;
    m_paramStarted = false;
    m_current = 0;
}

}  // namespace tidewire::vt
