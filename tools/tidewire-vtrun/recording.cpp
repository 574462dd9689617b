// Recordings: see recording.h.
#include "tools/tidewire-vtrun/recording.h"

#include "tools/tidewire-vtrun/bytetext.h"

#include <cstdio>
#include <string_view>

namespace tidewire::vtrun {

namespace {

struct LevelName {
    vt::Emulation level;
    const char* name;
};
constexpr LevelName kLevels[] = {
    {vt::Emulation::VT52, "vt52"},
    {vt::Emulation::VT100, "vt100"},
    {vt::Emulation::VT220_7Bit, "vt220-7"},
    {vt::Emulation::VT220_8Bit, "vt220-8"},
};

constexpr std::string_view kUtf8Suffix = ":utf-8";  // on the header's level

constexpr std::size_t kMaxLine = 160;  // escaped characters per output line

// A line's trailing blank is written as \x20, so editors that trim lines change no byte.
std::string keepTrailingBlank(std::string line)
{
    if (!line.empty() && line.back() == ' ') {
        line.pop_back();
        line += "\\x20";
    }
    return line;
}

bool parseHeader(std::string_view line, RunSetup& setup)
{
    char level[16] = {};
    int used = 0;
    const std::string text(line);
    if (std::sscanf(text.c_str(), "@ %dx%d %15s%n", &setup.cols, &setup.rows, level, &used) != 3)
        return false;
    std::string_view levelWord = level;
    if (levelWord.ends_with(kUtf8Suffix)) {
        setup.encoding = vt::Encoding::Utf8;
        levelWord.remove_suffix(kUtf8Suffix.size());
    }
    const auto parsed = parseLevel(levelWord);
    if (!parsed || setup.cols <= 0 || setup.rows <= 0) return false;
    setup.level = *parsed;
    std::string_view rest = line.substr(std::size_t(used));
    if (rest.empty()) return true;
    if (rest[0] != ' ') return false;
    auto answerback = unescapeBytes(rest.substr(1));
    if (!answerback) return false;
    setup.answerback = std::move(*answerback);
    return true;
}

}  // namespace

std::optional<vt::Emulation> parseLevel(std::string_view name)
{
    for (const LevelName& l : kLevels)
        if (name == l.name) return l.level;
    return std::nullopt;
}

const char* levelOption(vt::Emulation level)
{
    for (const LevelName& l : kLevels)
        if (level == l.level) return l.name;
    return "?";
}

std::optional<vt::Encoding> parseEncoding(std::string_view name)
{
    if (name == "dec") return vt::Encoding::Dec;
    if (name == "utf-8") return vt::Encoding::Utf8;
    return std::nullopt;
}

RecordingWriter::RecordingWriter(std::ostream& out, const RunSetup& setup) : m_out(out)
{
    m_out << "@ " << setup.cols << 'x' << setup.rows << ' ' << levelOption(setup.level);
    if (setup.encoding == vt::Encoding::Utf8) m_out << kUtf8Suffix;
    if (!setup.answerback.empty()) m_out << ' ' << keepTrailingBlank(escapeBytes(setup.answerback));
    m_out << '\n';
}

void RecordingWriter::output(std::string_view bytes)
{
    std::string line;
    for (char c : bytes) {
        line += escapeBytes(std::string_view(&c, 1));
        if (c == '\n' || line.size() >= kMaxLine) {
            m_out << "< " << keepTrailingBlank(std::move(line)) << '\n';
            line.clear();
        }
    }
    if (!line.empty()) m_out << "< " << keepTrailingBlank(std::move(line)) << '\n';
    m_out.flush();
}

void RecordingWriter::keys(std::string_view bytes)
{
    m_out << "> " << keepTrailingBlank(escapeBytes(bytes)) << '\n';
    m_out.flush();
}

void RecordingWriter::dump(std::string_view name)
{
    m_out << "= " << name << '\n';
    m_out.flush();
}

std::optional<Recording> readRecording(std::string_view text, std::string& error)
{
    Recording rec;
    int lineNumber = 0;
    bool header = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (line.empty() || line[0] == '#') continue;
        if (!header) {
            if (!parseHeader(line, rec.setup)) {
                error = where + "expected the header \"@ COLSxROWS LEVEL [ANSWERBACK]\"";
                return std::nullopt;
            }
            header = true;
            continue;
        }
        if (line.size() < 2 || line[1] != ' ') {
            error = where + "expected \"< \", \"> \" or \"= \"";
            return std::nullopt;
        }
        const std::string_view body = line.substr(2);
        if (line[0] == '=') {
            rec.events.push_back({RecordEvent::Kind::Dump, std::string(body)});
            continue;
        }
        if (line[0] != '<' && line[0] != '>') {
            error = where + "unknown event '" + line[0] + "'";
            return std::nullopt;
        }
        std::string why;
        auto bytes = unescapeBytes(body, &why);
        if (!bytes) {
            error = where + why;
            return std::nullopt;
        }
        const auto kind = line[0] == '<' ? RecordEvent::Kind::Output : RecordEvent::Kind::Keys;
        rec.events.push_back({kind, std::move(*bytes)});
    }
    if (!header) {
        error = "empty recording";
        return std::nullopt;
    }
    return rec;
}

}  // namespace tidewire::vtrun
