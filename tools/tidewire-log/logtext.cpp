// Printing device log records.
#include "tools/tidewire-log/logtext.h"

#include "components/vt220/emulator/charsets.h"
#include "components/vt220/emulator/screen.h"

#include <cstdio>
#include <ctime>

namespace tidewire::logtool {

using devicelog::Kind;
using devicelog::Record;

std::string formatTime(std::int64_t micros)
{
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + n, sizeof text - n, ".%06lld", static_cast<long long>(micros % 1000000));
    return text;
}

std::optional<std::int64_t> parseTime(const std::string& text)
{
    if (!text.empty() && text[0] == '@') {
        char* end = nullptr;
        const long long seconds = std::strtoll(text.c_str() + 1, &end, 10);
        if (end == text.c_str() + 1 || *end)
            return std::nullopt;
        return seconds * 1000000;
    }
    for (const char* format : {"%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%dT%H:%M", "%Y-%m-%d"}) {
        std::tm t {};
        const char* end = strptime(text.c_str(), format, &t);
        if (end && !*end) {
            t.tm_isdst = -1;
            const std::time_t seconds = std::mktime(&t);
            if (seconds == -1)
                return std::nullopt;
            return static_cast<std::int64_t>(seconds) * 1000000;
        }
    }
    return std::nullopt;
}

namespace {

// Typed bytes as text: printable ones as they are, the rest as \xHH.
std::string escaped(std::string_view bytes)
{
    std::string out;
    for (unsigned char b : bytes) {
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

}  // namespace

void Printer::record(const Record& record)
{
    switch (record.kind) {
    case Kind::Device:
        if (m_output == Output::Raw) {
            m_out.write(record.payload.data(), static_cast<std::streamsize>(record.payload.size()));
        } else if (m_output == Output::Text) {
            for (char c : record.payload)
                deviceByte(static_cast<unsigned char>(c), record.micros);
        }
        break;
    case Kind::Event:
        if (m_output == Output::Raw)
            break;
        flushLine();
        m_out << formatTime(record.micros) << " * " << record.payload << '\n';
        break;
    case Kind::Typed:
        if (m_output != Output::Text)
            break;
        flushLine();
        const std::size_t newline = record.payload.find('\n');
        const std::string who = record.payload.substr(0, newline);
        const std::string_view bytes = newline == std::string::npos ? std::string_view()
                                                                    : std::string_view(record.payload).substr(newline + 1);
        m_out << formatTime(record.micros) << " > " << who << " typed: " << escaped(bytes) << '\n';
        break;
    }
}

void Printer::flushLine()
{
    if (!m_lineOpen)
        return;
    m_out << formatTime(m_lineTime) << " | " << m_line << '\n';
    m_line.clear();
    m_lineOpen = false;
}

void Printer::deviceByte(unsigned char b, std::int64_t micros)
{
    if (m_encoding == vt::Encoding::Dec) {
        deviceChar(b, micros);
        return;
    }
    char32_t ch = 0;
    for (;;) {
        switch (m_decoder.feed(b, ch)) {
        case vt::Utf8Decoder::Result::Pending: return;
        case vt::Utf8Decoder::Result::Char: deviceChar(ch, micros); return;
        case vt::Utf8Decoder::Result::CutShort: deviceChar(ch, micros); break;  // then `b` afresh
        }
    }
}

// A small VT parser that keeps only what shows as text: escape and control sequences and
// strings (DCS, OSC, PM, APC, SOS; in 8-bit form too where C1 controls count) are dropped, LF
// ends the line.
void Printer::deviceChar(char32_t c, std::int64_t micros)
{
    const auto openLine = [&] {
        if (!m_lineOpen) {
            m_lineOpen = true;
            m_lineTime = micros;
        }
    };
    switch (m_state) {
    case State::Escape:
        if (c == '[') {
            m_state = State::Csi;
        } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
            m_state = State::String;
        } else if (c < 0x20 || c > 0x2F) {
            m_state = State::Ground;  // the final character; intermediates 0x20..0x2F keep us here
        }
        return;
    case State::Csi:
        if ((c >= 0x40 && c <= 0x7E) || c == 0x18 || c == 0x1A)
            m_state = State::Ground;
        return;
    case State::String:
        if (c == 0x07 || c == 0x18 || c == 0x1A || (c == 0x9C && controlsC1()))
            m_state = State::Ground;
        else if (c == 0x1B)
            m_state = State::StringEscape;
        return;
    case State::StringEscape:
        m_state = c == '\\' ? State::Ground : State::String;
        return;
    case State::Ground:
        break;
    }
    if (c == 0x1B) {
        m_state = State::Escape;
    } else if (c == 0x9B && controlsC1()) {
        m_state = State::Csi;
    } else if ((c == 0x90 || c == 0x9D || c == 0x98 || c == 0x9E || c == 0x9F) && controlsC1()) {
        m_state = State::String;
    } else if (c == '\n') {
        openLine();
        flushLine();
    } else if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
        openLine();
        m_line += static_cast<char>(c);
    } else if (c >= 0xA0) {
        const char32_t shown = controlsC1() ? vt::charTable(vt::Charset::DecSupplemental)[c - 0xA0] : c;
        if (shown == 0)
            return;  // a position of the set that shows nothing
        openLine();
        vt::appendUtf8(m_line, shown);
    }
}

}  // namespace tidewire::logtool
