// Device log records as what tidewire-log prints: the device's lines with their times (control
// sequences removed, ISO-8859-1 shown as UTF-8), events and typed bytes marked, or the raw bytes.
#pragma once

#include "components/devicelog/logrecord.h"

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

class Printer {
public:
    Printer(std::ostream& out, Output output) : m_out(out), m_output(output) {}
    ~Printer() { flushLine(); }
    void record(const devicelog::Record& record);
    // Ends a device line still open (at the end of the output, or before a file's damage).
    void flushLine();

private:
    void deviceByte(unsigned char byte, std::int64_t micros);

    std::ostream& m_out;
    Output m_output;
    std::string m_line;
    std::int64_t m_lineTime = 0;
    bool m_lineOpen = false;
    enum class State { Ground, Escape, Csi, String, StringEscape } m_state = State::Ground;
};

}  // namespace tidewire::logtool
