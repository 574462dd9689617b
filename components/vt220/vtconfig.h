// Named terminal configurations in "vt220.ini": the "Configuration List" section, one section
// per configuration, the load with its defaults, the save with its steps, the list. A load never
// writes; a save writes only the keys it names, all in one locked, atomic update of the file.
#pragma once

#include "components/vt220/colors.h"
#include "components/vt220/emulator/terminal.h"

#include <optional>
#include <string>
#include <vector>

namespace tidewire::vt220 {

inline constexpr const char* kSettingsFile = "vt220.ini";
inline constexpr const char* kListSection = "Configuration List";
inline constexpr std::size_t kMaxConfigName = 127;

enum class FontFace { DEC, IBM, ANSI, TERMINAL, CUSTOM };
enum class FontSize { SMALL, MEDIUM, LARGE };
enum class NumLock { Lock, Unlock, NotSet };
// Printing the host starts: asked once per connection, always allowed, or never.
enum class HostPrint { Ask, Allow, Deny };

// A font named face "," height [",BOLD"] [",ITALIC"] [",SYMBOL_CHARSET"].
struct FontSetting {
    std::string face;
    int height = 0;
    bool bold = false;
    bool italic = false;
    bool symbolCharset = false;
    bool operator==(const FontSetting&) const = default;
};

// The printer: device "," driver "," port. Empty device: the system's default printer.
struct PrinterSetting {
    std::string device;
    std::string driver;
    std::string port;
    bool operator==(const PrinterSetting&) const = default;
};

struct Negotiation {
    bool allOptions = false;
    bool enabled = true;
    bool operator==(const Negotiation&) const = default;
};

// Every key of a configuration section, as loaded (defaults for what is missing).
struct VtConfig {
    vt::Emulation terminal = vt::Emulation::VT220_8Bit;
    bool wrap = true;
    bool localEcho = false;
    bool syncScroll = false;
    bool inverse = false;
    bool bellBeep = true;
    Negotiation negotiate;
    int height = 24;
    int width = 80;
    int buffer = 72;
    Rgb foreColor {255, 255, 255};
    Rgb backColor {0, 0, 0};
    Rgb boldColor {255, 255, 255};
    FontFace font = FontFace::DEC;
    FontSize fontSize = FontSize::LARGE;
    std::optional<FontSetting> customFont;
    bool displayControls = false;
    bool keypadApplication = false;
    bool cursorKeysApplication = false;
    vt::BackspaceKey backspace = vt::BackspaceKey::DEL;
    vt::PrintMode printMode = vt::PrintMode::Normal;
    vt::Encoding encoding = vt::Encoding::Dec;  // encoding: dec, utf-8
    vt::EndOfLine eolChar = vt::EndOfLine::LF;
    std::string answerback;
    vt::KeyboardType keyboard = vt::KeyboardType::Enhanced;
    vt::KeypadLayout keypad = vt::KeypadLayout::DEC;
    NumLock numLock = NumLock::NotSet;
    bool scrollBars = true;
    bool clipboard = true;
    std::string keymap;
    std::optional<PrinterSetting> printer;
    std::optional<FontSetting> printerFont;
    HostPrint hostPrint = HostPrint::Ask;  // host_print: ask, allow, deny

    bool operator==(const VtConfig&) const = default;
};

// Limits a load clamps sizes to; a value without a number takes the default.
inline constexpr int kMinRows = 1;
inline constexpr int kMinCols = 10;

// The configuration of that name from the settings file; a missing section or file, or one that
// cannot be read, gives all defaults.
VtConfig loadConfig(const std::string& name);

enum class SaveResult { Saved, InvalidName, FileError };
// An empty name, "default" in any case, or one longer than 127 characters is InvalidName (the
// caller shows the message). Otherwise lists the name when its section has no name key yet and
// writes name and the keys the save owns; every other key stays. The encoding key is written
// only when the configuration's encoding differs from what the section reads.
SaveResult saveConfig(const std::string& name, const VtConfig& config, std::string* error = nullptr);

// The listed names, entries 1 to LastLine in order; empty when the file does not exist.
std::vector<std::string> listConfigs();

// The emulator's set-up for a configuration.
vt::Settings terminalSettings(const VtConfig& config);

// Value parsers, shared with the tests.
Negotiation parseNegotiate(const std::string& text);
std::optional<FontSetting> parseFontSetting(const std::string& text, bool allowSymbolCharset);
std::optional<PrinterSetting> parsePrinterSetting(const std::string& text);

}  // namespace tidewire::vt220
