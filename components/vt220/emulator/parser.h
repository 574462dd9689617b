// The DEC/ANSI parser: host bytes to actions (print a run, execute a control, dispatch an escape
// or control sequence, stream a device control string), in DEC's state machine, with C1 controls
// in 7-bit (ESC Fe) and 8-bit form, and the VT52 mode's escape sequences. In the utf-8 encoding
// bytes 0x80..0xFF are UTF-8, decoded into characters before they are shown, and are no part of
// any control. Sequences, strings and characters may be split anywhere across feeds. Memory is fixed: parameters are clamped, extra parameters
// and intermediates are dropped, strings are streamed (DCS) or skipped (OSC, PM, APC, SOS).
#pragma once

#include "components/vt220/emulator/utf8.h"

#include <cstddef>
#include <cstdint>

namespace tidewire::vt {

// A parsed escape sequence, control sequence or DCS introducer.
struct Sequence {
    static constexpr int kMaxParams = 16;
    static constexpr int kMaxIntermediates = 2;
    static constexpr std::uint32_t kMaxParamValue = 65535;

    std::uint32_t params[kMaxParams] = {};
    int paramCount = 0;
    char prefix = 0;  // private marker '<', '=', '>' or '?'
    char intermediates[kMaxIntermediates] = {};
    int intermediateCount = 0;
    char final = 0;

    // Parameter i, with `fallback` when it is missing or 0 (DEC's default rule).
    int param(int i, int fallback) const {
        return i < paramCount && params[i] != 0 ? int(params[i]) : fallback;
    }
    char intermediate() const { return intermediateCount == 1 ? intermediates[0] : 0; }
};

// What the parser reports. C1 controls reach execute() in their 8-bit code whichever form came.
class ParserActions {
public:
    virtual ~ParserActions() = default;
    // A run of graphic bytes (0x20..0x7E, 0xA0..0xFF; in utf-8 only 0x20..0x7E).
    virtual void print(const std::uint8_t* bytes, std::size_t size) = 0;
    // utf-8: characters U+0080 and up as decoded, U+FFFD for each malformed sequence.
    virtual void printUnicode(const char32_t* chars, std::size_t count) = 0;
    // A C0 control (not ESC) or a C1 control that introduces nothing (IND, NEL, HTS, RI, SS2...).
    virtual void execute(std::uint8_t control) = 0;
    virtual void escDispatch(const Sequence& seq) = 0;
    virtual void csiDispatch(const Sequence& seq) = 0;
    virtual void dcsHook(const Sequence& seq) = 0;
    virtual void dcsPut(const std::uint8_t* bytes, std::size_t size) = 0;
    // End of the string; `complete` is false when CAN, SUB or a control cut it short.
    virtual void dcsUnhook(bool complete) = 0;
    // VT52 mode: ESC and a final character, and ESC Y with its row and column (0-based).
    virtual void vt52Dispatch(char final) = 0;
    virtual void vt52CursorPosition(int row, int col) = 0;
};

class Parser {
public:
    explicit Parser(ParserActions& actions) : m_actions(actions) {}

    // Feeds bytes; returns how many were consumed, which is less than `size` only when an action
    // called pause() (the terminal switches to a mode that takes raw bytes, e.g. the printer
    // controller). Feeding the rest later continues exactly there.
    std::size_t feed(const std::uint8_t* data, std::size_t size);
    void pause() { m_paused = true; }

    // 8-bit C1 controls are acted on only when recognized (VT220 level); otherwise ignored.
    void setC1Recognized(bool on) { m_c1 = on; }
    void setVt52(bool on);
    // utf-8: bytes from 0x80 are UTF-8 (the terminal turns off 8-bit C1 controls with it).
    void setUtf8(bool on);
    bool vt52() const { return m_vt52; }
    // Back to the ground state, dropping any sequence in progress (a DCS is cut short).
    void reset();
    // No sequence or string in progress.
    bool atGround() const { return m_state == State::Ground && !m_decoder.pending(); }

private:
    enum class State : std::uint8_t {
        Ground, Escape, EscapeIntermediate,
        CsiEntry, CsiParam, CsiIntermediate, CsiIgnore,
        DcsEntry, DcsParam, DcsIntermediate, DcsPassthrough, DcsEscape, DcsIgnore,
        StringIgnore, OscString,
        Vt52Escape, Vt52Row, Vt52Col,
    };

    std::size_t ground(const std::uint8_t* data, std::size_t size);
    std::size_t decodeRun(const std::uint8_t* data, std::size_t size);
    std::size_t csiParams(const std::uint8_t* data, std::size_t size);
    bool stringData(std::uint8_t c) const;
    void byte(std::uint8_t c);
    bool anywhere(std::uint8_t c);
    void c1(std::uint8_t c);
    void escape(std::uint8_t c);
    void csi(std::uint8_t c);
    void dcs(std::uint8_t c);
    void vt52(std::uint8_t c);
    void clear();
    void collect(std::uint8_t c);
    void param(std::uint8_t c);
    void finishParams();
    void leaveString(bool complete);
    void enter(State s) { m_state = s; }

    ParserActions& m_actions;
    State m_state = State::Ground;
    bool m_c1 = true;
    bool m_vt52 = false;
    bool m_utf8 = false;
    bool m_paused = false;
    bool m_tooManyIntermediates = false;
    bool m_paramStarted = false;
    int m_vt52Row = 0;
    std::uint32_t m_current = 0;
    Sequence m_seq;
    Utf8Decoder m_decoder;  // utf-8: a character begun in ground state
};

}  // namespace tidewire::vt
