// Device log records as what tidewire-log prints: the device's lines with their times (control
// sequences removed, the text read in the terminal's encoding and shown as UTF-8), events and
// typed bytes marked, or the raw bytes.
#pragma once

#include "components/devicelog/logrecord.h"
#include "components/vt220/emulator/terminal.h"
#include "components/vt220/emulator/utf8.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace tidewire::logtool {

enum class Output { Text, Raw, Events };

// "2026-12-25 08:31:00.123456", local time.
std::string formatTime(std::int64_t micros);
// "YYYY-MM-DD[( |T)HH:MM[:SS]]" in local time, or "@SECONDS" since 1970; nothing when not one.
std::optional<std::int64_t> parseTime(const std::string& text);

// The device's text is read as the server's terminal reads it: in `dec`, bytes 0xA0-0xFF are the
// characters of its power-on right-hand set (DEC Supplemental) and 0x80-0x9F are C1 controls; in
// `utf-8` the bytes are decoded first (a malformed sequence shows U+FFFD) and there are no 8-bit
// controls.
class Printer {
public:
    Printer(std::ostream& out, Output output, vt::Encoding encoding = vt::Encoding::Dec)
        : m_out(out), m_output(output), m_encoding(encoding) {}
    ~Printer() { flushLine(); }
    void record(const devicelog::Record& record);
    // Ends a device line still open (at the end of the output, or before a file's damage).
    void flushLine();

private:
    void deviceByte(unsigned char byte, std::int64_t micros);
    void deviceChar(char32_t ch, std::int64_t micros);
    bool controlsC1() const { return m_encoding == vt::Encoding::Dec; }

    std::ostream& m_out;
    Output m_output;
    vt::Encoding m_encoding;
    vt::Utf8Decoder m_decoder;
    std::string m_line;
    std::int64_t m_lineTime = 0;
    bool m_lineOpen = false;
    enum class State { Ground, Escape, Csi, String, StringEscape } m_state = State::Ground;
};

}  // namespace tidewire::logtool
