// Loading, saving and listing named configurations of the settings file.
#include "components/vt220/vtconfig.h"

#include "platform/profile/document.h"
#include "platform/profile/profilefile.h"

#include <cstdlib>
#include <limits>

namespace tidewire::vt220 {

namespace {

using profile::Document;
using profile::equalNoCase;

// One configuration section of a loaded document.
class SectionReader {
public:
    SectionReader(const Document& document, const std::string& section)
        : m_document(document), m_section(section) {}

    std::optional<std::string> text(const char* key) const { return m_document.value(m_section, key); }
    bool is(const char* key, const char* word) const
    {
        std::optional<std::string> value = text(key);
        return value && equalNoCase(*value, word);
    }
    // "only OFF turns it off": absent or any other word keeps `fallback` unless it says `word`.
    bool flag(const char* key, const char* word, bool whenWord, bool fallback) const
    {
        std::optional<std::string> value = text(key);
        if (!value)
            return fallback;
        return equalNoCase(*value, word) ? whenWord : !whenWord;
    }
    // A decimal size clamped to [low, high]; a value without a number keeps `fallback`.
    int number(const char* key, int fallback, int low, int high, bool magnitude = false) const;

private:
    const Document& m_document;
    const std::string& m_section;
};

int SectionReader::number(const char* key, int fallback, int low, int high, bool magnitude) const
{
    std::optional<std::string> value = text(key);
    if (!value)
        return fallback;
    const char* start = value->c_str();
    char* end = nullptr;
    long long parsed = std::strtoll(start, &end, 10);
    if (end == start)
        return fallback;
    if (magnitude && parsed < 0)
        parsed = parsed == std::numeric_limits<long long>::min() ? high : -parsed;
    if (parsed < low)
        return low;
    return parsed > high ? high : static_cast<int>(parsed);
}

vt::Emulation parseTerminal(const std::optional<std::string>& text)
{
    if (text && equalNoCase(*text, "VT52"))
        return vt::Emulation::VT52;
    if (text && equalNoCase(*text, "VT100"))
        return vt::Emulation::VT100;
    if (text && equalNoCase(*text, "VT200-7"))
        return vt::Emulation::VT220_7Bit;
    return vt::Emulation::VT220_8Bit;
}

const char* terminalText(vt::Emulation emulation)
{
    switch (emulation) {
    case vt::Emulation::VT52: return "VT52";
    case vt::Emulation::VT100: return "VT100";
    case vt::Emulation::VT220_7Bit: return "VT200-7";
    case vt::Emulation::VT220_8Bit: break;
    }
    return "VT200-8";
}

FontFace parseFont(const std::optional<std::string>& text)
{
    const std::pair<const char*, FontFace> faces[] = {{"IBM", FontFace::IBM},
                                                      {"ANSI", FontFace::ANSI},
                                                      {"TERMINAL", FontFace::TERMINAL},
                                                      {"CUSTOM", FontFace::CUSTOM}};
    for (const auto& [word, face] : faces)
        if (text && equalNoCase(*text, word))
            return face;
    return FontFace::DEC;
}

const char* fontText(FontFace face)
{
    switch (face) {
    case FontFace::IBM: return "IBM";
    case FontFace::ANSI: return "ANSI";
    case FontFace::TERMINAL: return "TERMINAL";
    case FontFace::CUSTOM: return "CUSTOM";
    case FontFace::DEC: break;
    }
    return "DEC";
}

FontSize parseFontSize(const std::optional<std::string>& text)
{
    if (text && equalNoCase(*text, "SMALL"))
        return FontSize::SMALL;
    if (text && equalNoCase(*text, "MEDIUM"))
        return FontSize::MEDIUM;
    return FontSize::LARGE;
}

const char* fontSizeText(FontSize size)
{
    return size == FontSize::SMALL ? "SMALL" : size == FontSize::MEDIUM ? "MEDIUM" : "LARGE";
}

// encoding: only "utf-8" selects UTF-8; absent or anything else is DEC's 8-bit.
bool readsAsUtf8(const std::optional<std::string>& text)
{
    return text && equalNoCase(*text, "utf-8");
}

NumLock parseNumLock(const std::optional<std::string>& text)
{
    if (text && equalNoCase(*text, "lock"))
        return NumLock::Lock;
    if (text && equalNoCase(*text, "unlock"))
        return NumLock::Unlock;
    return NumLock::NotSet;
}

std::vector<std::string> splitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        parts.emplace_back(profile::trimBlanks(std::string_view(text).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

bool nameIsValid(const std::string& name)
{
    if (name.empty() || name.size() > kMaxConfigName || equalNoCase(name, "default"))
        return false;
    // A name that would end its own section header or line cannot be written back faithfully.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == ']')
            return false;
    return profile::trimBlanks(name).size() == name.size();
}

int listLength(const Document& document)
{
    std::optional<std::string> lastLine = document.value(kListSection, "LastLine");
    if (!lastLine)
        return 0;
    long long n = std::strtoll(lastLine->c_str(), nullptr, 10);
    // Entries are numbered without gaps, so no valid list is longer than its section.
    long long cap = static_cast<long long>(document.entries(kListSection).size());
    return static_cast<int>(n < 0 ? 0 : n > cap ? cap : n);
}

std::string settingsPath()
{
    return profile::resolveProfilePath(kSettingsFile);
}

}  // namespace

Negotiation parseNegotiate(const std::string& text)
{
    std::vector<std::string> words = splitCommas(text);
    Negotiation result;
    if (words.size() == 1) {
        result.allOptions = equalNoCase(words[0], "all");
        result.enabled = !equalNoCase(words[0], "no");
        return result;
    }
    result.allOptions = equalNoCase(words[0], "all");
    result.enabled = !equalNoCase(words[1], "no");
    return result;
}

std::optional<FontSetting> parseFontSetting(const std::string& text, bool allowSymbolCharset)
{
    std::vector<std::string> parts = splitCommas(text);
    if (parts.size() < 2 || parts[0].empty())
        return std::nullopt;
    char* end = nullptr;
    long height = std::strtol(parts[1].c_str(), &end, 10);
    if (end == parts[1].c_str() || *end != '\0' || height <= 0 || height > 500)
        return std::nullopt;
    FontSetting setting {parts[0], static_cast<int>(height)};
    for (std::size_t i = 2; i < parts.size(); ++i) {
        setting.bold = setting.bold || equalNoCase(parts[i], "BOLD");
        setting.italic = setting.italic || equalNoCase(parts[i], "ITALIC");
        setting.symbolCharset = setting.symbolCharset ||
                             (allowSymbolCharset && equalNoCase(parts[i], "SYMBOL_CHARSET"));
    }
    return setting;
}

std::optional<PrinterSetting> parsePrinterSetting(const std::string& text)
{
    std::vector<std::string> parts = splitCommas(text);
    if (parts.size() != 3)
        return std::nullopt;
    return PrinterSetting {parts[0], parts[1], parts[2]};
}

VtConfig loadConfig(const std::string& name)
{
    VtConfig config;
    std::optional<Document> document = profile::load(settingsPath());
    if (!document)
        return config;
    SectionReader s(*document, name);
    config.terminal = parseTerminal(s.text("terminal"));
    config.wrap = s.flag("wrap", "OFF", false, true);
    config.localEcho = s.is("local_echo", "ON");
    config.syncScroll = s.is("scroll", "SYNC");
    config.inverse = s.flag("inverse_mode", "OFF", false, false);
    config.bellBeep = s.flag("bell", "OFF", false, true);
    config.negotiate = parseNegotiate(s.text("negotiate").value_or("default,yes"));
    config.height = s.number("height", 24, kMinRows, vt::Screen::kMaxRows);
    config.width = s.number("width", 80, kMinCols, vt::Screen::kMaxCols);
    config.buffer = s.number("buffer", 72, 0, vt::Screen::kMaxHistory, true);
    config.foreColor = parseColor(s.text("forecolor").value_or("WHITE"));
    config.backColor = parseColor(s.text("backcolor").value_or("BLACK"));
    config.boldColor = parseColor(s.text("boldcolor").value_or("WHITE"));
    config.font = parseFont(s.text("font"));
    config.fontSize = parseFontSize(s.text("fontsize"));
    config.customFont = parseFontSetting(s.text("custom_font").value_or(""), true);
    config.displayControls = s.is("Control_characters", "DISPLAY_CTRLS");
    config.keypadApplication = s.is("Keypad_mode", "APPLICATION");
    config.cursorKeysApplication = s.is("Cursor_key_mode", "APPLICATION");
    config.backspace = s.is("backspace", "BS") ? vt::BackspaceKey::BS : vt::BackspaceKey::DEL;
    config.printMode = s.is("print_mode", "transparent") ? vt::PrintMode::Transparent
                                                         : vt::PrintMode::Normal;
    config.encoding = readsAsUtf8(s.text("encoding")) ? vt::Encoding::Utf8 : vt::Encoding::Dec;
    config.eolChar = s.is("eolchar", "CR") ? vt::EndOfLine::CR : vt::EndOfLine::LF;
    config.answerback = s.text("answerback").value_or("");
    config.keyboard = s.is("kb_type", "LK250") ? vt::KeyboardType::LK250 : vt::KeyboardType::Enhanced;
    config.keypad = s.is("keypad", "IBM") ? vt::KeypadLayout::IBM : vt::KeypadLayout::DEC;
    config.numLock = parseNumLock(s.text("nl_mode"));
    config.scrollBars = s.flag("scroll_bars", "OFF", false, true);
    config.clipboard = s.flag("clipboard", "OFF", false, true);
    config.keymap = s.text("keymap").value_or("");
    config.printer = parsePrinterSetting(s.text("printer").value_or(""));
    config.printerFont = parseFontSetting(s.text("printer_font").value_or(""), false);
    config.hostPrint = s.is("host_print", "allow") ? HostPrint::Allow
        : s.is("host_print", "deny")                ? HostPrint::Deny
                                                    : HostPrint::Ask;
    return config;
}

SaveResult saveConfig(const std::string& name, const VtConfig& c, std::string* error)
{
    if (!nameIsValid(name))
        return SaveResult::InvalidName;
    auto failure = profile::update(settingsPath(), [&](Document& document) {
        if (!document.value(name, "name")) {
            std::string n = std::to_string(listLength(document) + 1);
            document.setValue(kListSection, n, name);
            document.setValue(kListSection, "LastLine", n);
        }
        const std::pair<const char*, std::string> keys[] = {
            {"name", name},
            {"forecolor", formatColor(c.foreColor)},
            {"backcolor", formatColor(c.backColor)},
            {"boldcolor", formatColor(c.boldColor)},
            {"inverse_mode", c.inverse ? "ON" : "OFF"},
            {"terminal", terminalText(c.terminal)},
            {"local_echo", c.localEcho ? "ON" : "OFF"},
            {"scroll", c.syncScroll ? "SYNC" : "ASYNC"},
            {"wrap", c.wrap ? "ON" : "OFF"},
            {"font", fontText(c.font)},
            {"fontsize", fontSizeText(c.fontSize)},
            {"bell", c.bellBeep ? "ON" : "OFF"},
            // "OFF" would load back as on: only "no" turns negotiation off.
            {"negotiate", c.negotiate.enabled ? "ON" : "no"},
            {"height", std::to_string(c.height)},
            {"width", std::to_string(c.width)},
            {"buffer", std::to_string(c.buffer)},
        };
        for (const auto& [key, value] : keys)
            document.setValue(name, key, value);
        // A configuration that never chose an encoding keeps its section as it was.
        if (readsAsUtf8(document.value(name, "encoding")) != (c.encoding == vt::Encoding::Utf8))
            document.setValue(name, "encoding", c.encoding == vt::Encoding::Utf8 ? "utf-8" : "dec");
        return true;
    });
    if (failure) {
        if (error)
            *error = failure->message;
        return SaveResult::FileError;
    }
    return SaveResult::Saved;
}

std::vector<std::string> listConfigs()
{
    std::vector<std::string> names;
    std::string path = settingsPath();
    if (!profile::exists(path))
        return names;
    std::optional<Document> document = profile::load(path);
    if (!document)
        return names;
    int n = listLength(*document);
    for (int i = 1; i <= n; ++i)
        if (std::optional<std::string> entry = document->value(kListSection, std::to_string(i)))
            names.push_back(*entry);
    return names;
}

vt::Settings terminalSettings(const VtConfig& c)
{
    vt::Settings s;
    s.emulation = c.terminal;
    s.autoWrap = c.wrap;
    s.localEcho = c.localEcho;
    s.scroll = c.syncScroll ? vt::ScrollMode::Smooth : vt::ScrollMode::Jump;
    s.inverseVideo = c.inverse;
    s.bell = c.bellBeep ? vt::BellMode::Beep : vt::BellMode::Flash;
    s.rows = c.height;
    s.cols = c.width;
    s.scrollback = c.buffer;
    s.displayControls = c.displayControls;
    s.keypadApplication = c.keypadApplication;
    s.cursorKeysApplication = c.cursorKeysApplication;
    s.backspace = c.backspace;
    s.endOfLine = c.eolChar;
    s.answerback = c.answerback;
    s.keyboard = c.keyboard;
    s.keypad = c.keypad;
    s.printMode = c.printMode;
    s.encoding = c.encoding;
    return s;
}

}  // namespace tidewire::vt220
