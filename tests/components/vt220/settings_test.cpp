// The settings file against real files in a fresh prefix: saving and listing, loading with
// defaults, colours, garbled values and files, names the save refuses.
#include "components/vt220/vtconfig.h"

#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace tidewire::vt220;
using tidewire::test::TempPrefix;
namespace vt = tidewire::vt;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeSettings(const TempPrefix& prefix, const std::string& text)
{
    mkdir(prefix.file("windows").c_str(), 0700);
    std::ofstream(prefix.file("windows/vt220.ini"), std::ios::binary) << text;
}

const char* kDefaultSection =
    "[BKVT100ConfigClient]\r\n"
    "name=BKVT100ConfigClient\r\n"
    "forecolor=WHITE\r\n"
    "backcolor=BLACK\r\n"
    "boldcolor=WHITE\r\n"
    "inverse_mode=OFF\r\n"
    "terminal=VT200-8\r\n"
    "local_echo=OFF\r\n"
    "scroll=ASYNC\r\n"
    "wrap=ON\r\n"
    "font=DEC\r\n"
    "fontsize=LARGE\r\n"
    "bell=ON\r\n"
    "negotiate=ON\r\n"
    "height=24\r\n"
    "width=80\r\n"
    "buffer=72\r\n";

TEST(SettingsFile, SavingIntoAnEmptyFileListsTheNameAndWritesTheSection)
{
    TempPrefix prefix;
    ASSERT_EQ(saveConfig("BKVT100ConfigClient", VtConfig {}), SaveResult::Saved);
    EXPECT_EQ(readFile(prefix.file("windows/vt220.ini")),
              std::string("[Configuration List]\r\n1=BKVT100ConfigClient\r\nLastLine=1\r\n") +
                  kDefaultSection);
    EXPECT_EQ(listConfigs(), std::vector<std::string> {"BKVT100ConfigClient"});
}

TEST(SettingsFile, SavingTheSameNameAgainAddsNoListEntry)
{
    TempPrefix prefix;
    VtConfig config;
    ASSERT_EQ(saveConfig("BKVT100ConfigClient", config), SaveResult::Saved);
    ASSERT_EQ(saveConfig("BKVT100Config", config), SaveResult::Saved);
    config.width = 132;
    ASSERT_EQ(saveConfig("bkvt100configclient", config), SaveResult::Saved);
    EXPECT_EQ(listConfigs(), (std::vector<std::string> {"BKVT100ConfigClient", "BKVT100Config"}));
    std::string text = readFile(prefix.file("windows/vt220.ini"));
    EXPECT_NE(text.find("LastLine=2\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("3="), std::string::npos) << text;
    EXPECT_EQ(loadConfig("BKVT100ConfigClient").width, 132);
    EXPECT_EQ(loadConfig("BKVT100Config").width, 80);
}

TEST(SettingsFile, AMissingSectionOrFileGivesTheDefaults)
{
    TempPrefix prefix;
    VtConfig missingFile = loadConfig("BKVT100ConfigClient");
    writeSettings(prefix, "[Other]\nheight=50\n");
    VtConfig missingSection = loadConfig("BKVT100ConfigClient");
    for (const VtConfig& config : {missingFile, missingSection}) {
        EXPECT_EQ(config, VtConfig {});
        EXPECT_EQ(config.height, 24);
        EXPECT_EQ(config.width, 80);
        EXPECT_EQ(config.foreColor, (Rgb {255, 255, 255}));
        EXPECT_EQ(config.backColor, (Rgb {0, 0, 0}));
        EXPECT_EQ(config.font, FontFace::DEC);
        EXPECT_EQ(config.fontSize, FontSize::LARGE);
        EXPECT_EQ(config.terminal, vt::Emulation::VT220_8Bit);
    }
    EXPECT_TRUE(listConfigs().empty());
}

TEST(SettingsFile, EveryKeyLoadsWithoutRegardToCase)
{
    TempPrefix prefix;
    writeSettings(prefix,
                  "[Lab]\nTERMINAL=vt52\nwrap=off\nlocal_echo=on\nscroll=sync\ninverse_mode=on\n"
                  "bell=off\nnegotiate=all,no\nheight=30\nwidth=132\nbuffer=-500\n"
                  "forecolor=green\nbackcolor=0,0,128\nboldcolor=Brown\nfont=terminal\n"
                  "fontsize=small\ncustom_font=Liberation Mono,20,BOLD,italic,SYMBOL_CHARSET\n"
                  "control_characters=display_ctrls\nkeypad_mode=application\n"
                  "cursor_key_mode=APPLICATION\nbackspace=bs\nprint_mode=TRANSPARENT\neolchar=cr\n"
                  "answerback=^Ehello\nkb_type=lk250\nkeypad=ibm\nnl_mode=LOCK\nscroll_bars=OFF\n"
                  "clipboard=off\nkeymap=/tmp/keys.def\nprinter=LinePrinter,raw,/tmp/out.prn\n"
                  "printer_font=Courier,12,BOLD,SYMBOL_CHARSET\n");
    VtConfig expected;
    expected.terminal = vt::Emulation::VT52;
    expected.wrap = false;
    expected.localEcho = true;
    expected.syncScroll = true;
    expected.inverse = true;
    expected.bellBeep = false;
    expected.negotiate = {true, false};
    expected.height = 30;
    expected.width = 132;
    expected.buffer = 500;
    expected.foreColor = {0, 255, 0};
    expected.backColor = {0, 0, 128};
    expected.boldColor = {255, 255, 0};
    expected.font = FontFace::TERMINAL;
    expected.fontSize = FontSize::SMALL;
    expected.customFont = FontSetting {"Liberation Mono", 20, true, true, true};
    expected.displayControls = true;
    expected.keypadApplication = true;
    expected.cursorKeysApplication = true;
    expected.backspace = vt::BackspaceKey::BS;
    expected.printMode = vt::PrintMode::Transparent;
    expected.eolChar = vt::EndOfLine::CR;
    expected.answerback = "^Ehello";
    expected.keyboard = vt::KeyboardType::LK250;
    expected.keypad = vt::KeypadLayout::IBM;
    expected.numLock = NumLock::Lock;
    expected.scrollBars = false;
    expected.clipboard = false;
    expected.keymap = "/tmp/keys.def";
    expected.printer = PrinterSetting {"LinePrinter", "raw", "/tmp/out.prn"};
    expected.printerFont = FontSetting {"Courier", 12, true, false, false};
    EXPECT_EQ(loadConfig("lab"), expected);
}

TEST(SettingsFile, ColourTextsReadAsTheirColourOrBlack)
{
    struct Case {
        const char* text;
        Rgb expected;
    } cases[] = {
        {"128,0,255", {128, 0, 255}},
        {" 1, 2 ,3", {1, 2, 3}},
        {"255,255,255", {255, 255, 255}},
        {"cyan", {0, 255, 255}},
        {"BROWN", {255, 255, 0}},
        {"PURPLE", {0, 0, 0}},
        {"128,0", {0, 0, 0}},
        {"128", {0, 0, 0}},
        {"256,0,0", {0, 0, 0}},
        {"1,2,3,4", {0, 0, 0}},
        {"-1,0,0", {0, 0, 0}},
        {"0,0,x", {0, 0, 0}},
        {"  10,  20,  30", {0, 0, 0}},  // 14 characters: longer than a colour text may be
        {"", {0, 0, 0}},
    };
    TempPrefix prefix;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseColor(c.text), c.expected);
        writeSettings(prefix, std::string("[c]\nforecolor=") + c.text + "\n");
        EXPECT_EQ(loadConfig("c").foreColor, c.expected);
    }
    EXPECT_EQ(formatColor({128, 0, 255}), "128,0,255");
    EXPECT_EQ(formatColor({255, 255, 0}), "BROWN");
}

TEST(SettingsFile, GarbledValuesTakeDefaultsOrLimitsAndTheLoadWritesNothing)
{
    TempPrefix prefix;
    const char raw[] = "\x01\xff[broken\n=\n[G]\nheight=abc\nwidth=99999999999\n"
                                            "buffer=-99999999999999999999\nterminal=VT320\nfont=Wingdings\n"
                                            "fontsize=huge\ncustom_font=NoComma\nprinter_font=Arial\n"
                                            "printer=only,two\nnegotiate=maybe\n\x00\x02junk\n";
    const std::string garbled(raw, sizeof raw - 1);
    writeSettings(prefix, garbled);
    VtConfig config = loadConfig("G");
    EXPECT_EQ(config.height, 24);
    EXPECT_EQ(config.width, vt::Screen::kMaxCols);
    EXPECT_EQ(config.buffer, vt::Screen::kMaxHistory);
    EXPECT_EQ(config.terminal, vt::Emulation::VT220_8Bit);
    EXPECT_EQ(config.font, FontFace::DEC);
    EXPECT_EQ(config.fontSize, FontSize::LARGE);
    EXPECT_FALSE(config.customFont.has_value());
    EXPECT_FALSE(config.printerFont.has_value());
    EXPECT_FALSE(config.printer.has_value());
    EXPECT_EQ(config.negotiate, (Negotiation {false, true}));
    EXPECT_EQ(readFile(prefix.file("windows/vt220.ini")), garbled);
    EXPECT_TRUE(listConfigs().empty());
}

TEST(SettingsFile, NegotiationWords)
{
    struct Case {
        const char* text;
        Negotiation expected;
    } cases[] = {
        {"default,yes", {false, true}}, {"all,yes", {true, true}}, {"ALL,NO", {true, false}},
        {"default,no", {false, false}}, {"all", {true, true}},     {"no", {false, false}},
        {"ON", {false, true}},          {"OFF", {false, true}},    {"", {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseNegotiate(c.text), c.expected);
    }
}

TEST(SettingsFile, SavedNegotiationOffLoadsBackAsOff)
{
    TempPrefix prefix;
    VtConfig config;
    config.negotiate.enabled = false;
    ASSERT_EQ(saveConfig("BKVT100Config", config), SaveResult::Saved);
    EXPECT_NE(readFile(prefix.file("windows/vt220.ini")).find("negotiate=no\r\n"), std::string::npos);
    EXPECT_FALSE(loadConfig("BKVT100Config").negotiate.enabled);
}

TEST(SettingsFile, SavingKeepsTheKeysAndSectionsItDoesNotOwn)
{
    TempPrefix prefix;
    writeSettings(prefix, "; mine\n[BKVT100Config]\nkeymap=/etc/keys\nforecolor=RED\n\n[Else]\nx=1\n");
    VtConfig config = loadConfig("BKVT100Config");
    config.backColor = {128, 0, 255};
    ASSERT_EQ(saveConfig("BKVT100Config", config), SaveResult::Saved);
    std::string text = readFile(prefix.file("windows/vt220.ini"));
    EXPECT_EQ(text.rfind("; mine\n[BKVT100Config]\nkeymap=/etc/keys\nforecolor=RED\nname=BKVT100Config\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("backcolor=128,0,255\n"), std::string::npos);
    EXPECT_NE(text.find("\n\n[Else]\nx=1\n"), std::string::npos);
    VtConfig again = loadConfig("BKVT100Config");
    EXPECT_EQ(again, config);
    EXPECT_EQ(listConfigs(), std::vector<std::string> {"BKVT100Config"});
}

TEST(SettingsFile, InvalidNamesAreRefusedAndWriteNothing)
{
    TempPrefix prefix;
    const std::string names[] = {"", "default", "DeFault", std::string(128, 'x'), "a]b", "line\nbreak",
                                 " padded"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(saveConfig(name, VtConfig {}), SaveResult::InvalidName);
    }
    EXPECT_EQ(saveConfig(std::string(127, 'x'), VtConfig {}), SaveResult::Saved);
    EXPECT_EQ(listConfigs(), std::vector<std::string> {std::string(127, 'x')});
}

TEST(SettingsFile, AnUnwritableFileIsAFileErrorWithItsPath)
{
    TempPrefix prefix;
    mkdir(prefix.file("windows").c_str(), 0700);
    mkdir(prefix.file("windows/vt220.ini").c_str(), 0700);  // a folder where the file should be
    std::string error;
    EXPECT_EQ(saveConfig("BKVT100Config", VtConfig {}, &error), SaveResult::FileError);
    EXPECT_NE(error.find("vt220.ini"), std::string::npos) << error;
}

TEST(SettingsFile, TheListFollowsLastLineAndSurvivesAGarbledCount)
{
    TempPrefix prefix;
    writeSettings(prefix, "[Configuration List]\nLastLine=999999999\n1=A\n2=B\n[A]\nname=A\n[B]\nname=B\n");
    EXPECT_EQ(listConfigs(), (std::vector<std::string> {"A", "B"}));
    ASSERT_EQ(saveConfig("C", VtConfig {}), SaveResult::Saved);
    EXPECT_EQ(listConfigs(), (std::vector<std::string> {"A", "B", "C"}));
    writeSettings(prefix, "[Configuration List]\nLastLine=1\n1=A\n2=B\n");
    EXPECT_EQ(listConfigs(), std::vector<std::string> {"A"});
}

TEST(SettingsFile, TerminalSettingsFollowTheConfiguration)
{
    VtConfig config;
    config.terminal = vt::Emulation::VT100;
    config.syncScroll = true;
    config.bellBeep = false;
    config.height = 30;
    config.answerback = "^E";
    vt::Settings s = terminalSettings(config);
    EXPECT_EQ(s.emulation, vt::Emulation::VT100);
    EXPECT_EQ(s.scroll, vt::ScrollMode::Smooth);
    EXPECT_EQ(s.bell, vt::BellMode::Flash);
    EXPECT_EQ(s.rows, 30);
    EXPECT_EQ(s.answerback, "^E");
}

TEST(SettingsFile, EncodingReadsAsDecUnlessUtf8)
{
    TempPrefix prefix;
    const std::pair<const char*, vt::Encoding> cases[] = {
        {"", vt::Encoding::Dec},           {"encoding=utf-8\n", vt::Encoding::Utf8},
        {"encoding=UTF-8\n", vt::Encoding::Utf8}, {"encoding=dec\n", vt::Encoding::Dec},
        {"encoding=utf8\n", vt::Encoding::Dec},   {"encoding=latin1\n", vt::Encoding::Dec},
    };
    for (const auto& [line, encoding] : cases) {
        SCOPED_TRACE(line);
        writeSettings(prefix, std::string("[Lab]\n") + line);
        EXPECT_EQ(loadConfig("Lab").encoding, encoding);
        EXPECT_EQ(terminalSettings(loadConfig("Lab")).encoding, encoding);
    }
}

TEST(SettingsFile, TheEncodingIsSavedWhenItChanges)
{
    TempPrefix prefix;
    VtConfig config;
    ASSERT_EQ(saveConfig("BKVT100Config", config), SaveResult::Saved);
    EXPECT_EQ(readFile(prefix.file("windows/vt220.ini")).find("encoding"), std::string::npos);
    config.encoding = vt::Encoding::Utf8;
    ASSERT_EQ(saveConfig("BKVT100Config", config), SaveResult::Saved);
    EXPECT_NE(readFile(prefix.file("windows/vt220.ini")).find("encoding=utf-8\r\n"), std::string::npos);
    EXPECT_EQ(loadConfig("BKVT100Config"), config);
    config.encoding = vt::Encoding::Dec;
    ASSERT_EQ(saveConfig("BKVT100Config", config), SaveResult::Saved);
    EXPECT_NE(readFile(prefix.file("windows/vt220.ini")).find("encoding=dec\r\n"), std::string::npos);
    EXPECT_EQ(loadConfig("BKVT100Config"), config);
}

}  // namespace
