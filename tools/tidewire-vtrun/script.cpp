// Script parsing: see script.h.
#include "tools/tidewire-vtrun/script.h"

#include "tools/tidewire-vtrun/bytetext.h"
#include "tools/tidewire-vtrun/recording.h"

#include <cctype>
#include <charconv>
#include <iterator>

namespace tidewire::vtrun {

namespace {

struct Command {
    const char* word;
    ScriptStep::Kind kind;
    bool numeric;
};
constexpr Command kCommands[] = {
    {"answerback", ScriptStep::Kind::Answerback, false},
    {"level", ScriptStep::Kind::Level, false},
    {"quiet", ScriptStep::Kind::Quiet, true}, {"limit", ScriptStep::Kind::Limit, true},
    {"type", ScriptStep::Kind::Type, false},  {"key", ScriptStep::Kind::Key, false},
    {"wait", ScriptStep::Kind::Wait, true},   {"dump", ScriptStep::Kind::Dump, false},
};

// The DEC keys by their names in keyboard.h, in the order of vt::Key.
constexpr const char* kKeyNames[] = {
    "Up", "Down", "Right", "Left",
    "Find", "InsertHere", "Remove", "Select", "PrevScreen", "NextScreen",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
    "F11", "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20",
    "PF1", "PF2", "PF3", "PF4",
    "Kp0", "Kp1", "Kp2", "Kp3", "Kp4", "Kp5", "Kp6", "Kp7", "Kp8", "Kp9",
    "KpMinus", "KpComma", "KpPeriod", "KpEnter",
    "Backspace", "Return", "Tab", "Escape",
};
static_assert(std::size(kKeyNames) == std::size_t(vt::Key::Escape) + 1);

std::optional<vt::Key> keyNamed(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
        if (name == kKeyNames[i]) return vt::Key(i);
    return std::nullopt;
}

bool validName(std::string_view name)
{
    if (name.empty()) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

std::optional<ScriptStep> parseLine(std::string_view line, std::string& error)
{
    const std::size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
    for (const Command& c : kCommands) {
        if (word != c.word) continue;
        ScriptStep step;
        step.kind = c.kind;
        if (c.numeric) {
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), step.number);
            if (ec != std::errc() || end != rest.data() + rest.size() || step.number < 0) {
                error = std::string(c.word) + " needs a number of milliseconds";
                return std::nullopt;
            }
        } else if (c.kind == ScriptStep::Kind::Key) {
            std::string_view name = rest;
            while (true) {
                if (name.starts_with("Shift+")) step.mods.shift = true;
                else if (name.starts_with("Ctrl+")) step.mods.ctrl = true;
                else if (name.starts_with("Alt+")) step.mods.alt = true;
                else break;
                name.remove_prefix(name.find('+') + 1);
            }
            const auto key = keyNamed(name);
            if (!key) {
                error = "unknown key \"" + std::string(rest) + "\"";
                return std::nullopt;
            }
            step.key = *key;
        } else if (c.kind == ScriptStep::Kind::Level) {
            const auto level = parseLevel(rest);
            if (!level) {
                error = "level wants vt52, vt100, vt220-7 or vt220-8";
                return std::nullopt;
            }
            step.level = *level;
        } else if (c.kind == ScriptStep::Kind::Answerback) {
            step.text = std::string(rest);
        } else if (c.kind == ScriptStep::Kind::Type) {
            auto keys = unescapeBytes(rest, &error);
            if (!keys) return std::nullopt;
            step.text = std::move(*keys);
        } else {
            if (!validName(rest)) {
                error = "dump needs a name of letters, digits, - and _";
                return std::nullopt;
            }
            step.text = std::string(rest);
        }
        return step;
    }
    error = "unknown command \"" + std::string(word) + "\"";
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<ScriptStep>> parseScript(std::string_view text, std::string& error)
{
    std::vector<ScriptStep> steps;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        std::string why;
        auto step = parseLine(line, why);
        if (!step) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        }
        steps.push_back(std::move(*step));
    }
    return steps;
}

}  // namespace tidewire::vtrun
