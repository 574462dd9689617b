// Keys into bytes: cursor keys, editing keys, function keys and UDKs, PF keys, the keypad,
// Backspace and Return, in ANSI and VT52 mode, 7 and 8 bits; typed text; KAM, DECARM, local
// echo; and the PC keyboard and keypad layouts.
#include "tests/components/vt220/emulator/harness.h"

namespace tidewire::vt::test {
namespace {

Settings level(Emulation e) {
    Settings s = smallScreen();
    s.emulation = e;
    return s;
}

struct KeyCase {
    const char* name;
    Key key;
    std::string expected;
    std::string setup = {};  // host bytes written first
    Settings settings = smallScreen();
    Modifiers mods = {};
};

const Settings kSeven = level(Emulation::VT220_7Bit);
const Settings kVt100 = level(Emulation::VT100);
const Settings kVt52 = level(Emulation::VT52);
constexpr Modifiers kShift{true, false, false};
const std::string kUdk = "\x1bP1;1|17/414243;18/44\x1b\\";

TEST(Keyboard, KeysSendWhatTheModesSay) {
    Settings bs = smallScreen();
    bs.backspace = BackspaceKey::BS;
    Settings cr = smallScreen();
    cr.endOfLine = EndOfLine::CR;
    Settings ckm = smallScreen();
    ckm.cursorKeysApplication = true;
    const std::vector<KeyCase> cases = {
        {"cursor key, 8 bits", Key::Up, "\x9b" "A"},
        {"cursor key, 7 bits", Key::Left, "\x1b[D", "", kSeven},
        {"DECCKM, 7 bits", Key::Up, "\x1bOA", "\x1b[?1h", kSeven},
        {"DECCKM, 8 bits", Key::Down, "\x8f" "B", "\x1b[?1h"},
        {"DECCKM from the set-up", Key::Right, "\x8f" "C", "", ckm},
        {"cursor key, VT52", Key::Left, "\x1b" "D", "", kVt52},
        {"Find", Key::Find, "\x9b" "1~"},
        {"Next Screen", Key::NextScreen, "\x9b" "6~"},
        {"Remove, 7 bits", Key::Remove, "\x1b[3~", "", kSeven},
        {"editing keys send nothing at VT100 level", Key::Find, "", "", kVt100},
        {"F1 is local", Key::F1, ""},
        {"F5 is local", Key::F5, ""},
        {"F6", Key::F6, "\x9b" "17~"},
        {"F10", Key::F10, "\x9b" "21~"},
        {"F11", Key::F11, "\x9b" "23~"},
        {"F14", Key::F14, "\x9b" "26~"},
        {"Help", Key::F15, "\x9b" "28~"},
        {"Do", Key::F16, "\x9b" "29~"},
        {"F17", Key::F17, "\x9b" "31~"},
        {"F20, 7 bits", Key::F20, "\x1b[34~", "", kSeven},
        {"F11 is ESC at VT100 level", Key::F11, "\x1b", "", kVt100},
        {"F12 is BS at VT100 level", Key::F12, "\b", "", kVt100},
        {"F13 is LF in VT52 mode", Key::F13, "\n", "", kVt52},
        {"F6 sends nothing at VT100 level", Key::F6, "", "", kVt100},
        {"PF1, 8 bits", Key::PF1, "\x8f" "P"},
        {"PF4, 7 bits", Key::PF4, "\x1bOS", "", kSeven},
        {"PF2, VT52", Key::PF2, "\x1bQ", "", kVt52},
        {"numeric keypad", Key::Kp5, "5"},
        {"numeric keypad comma", Key::KpComma, ","},
        {"numeric keypad Enter is Return", Key::KpEnter, "\r", "", cr},
        {"application keypad", Key::Kp5, "\x1bOu", "\x1b=", kSeven},
        {"application keypad Enter", Key::KpEnter, "\x1bOM", "\x1b=", kSeven},
        {"application keypad minus, 8 bits", Key::KpMinus, "\x8fm", "\x1b="},
        {"DECKPNM", Key::Kp0, "0", "\x1b=\x1b>"},
        {"application keypad, VT52", Key::Kp0, "\x1b?p", "\x1b=", kVt52},
        {"Backspace is DEL", Key::Backspace, "\x7f"},
        {"Backspace is BS", Key::Backspace, "\b", "", bs},
        {"Return sends LF", Key::Return, "\n"},
        {"Return sends CR", Key::Return, "\r", "", cr},
        {"Return under LNM", Key::Return, "\r\n", "\x1b[20h", cr},
        {"Tab", Key::Tab, "\t"},
        {"Escape", Key::Escape, "\x1b"},
        {"shifted F6 sends its UDK", Key::F6, "ABC", kUdk, smallScreen(), kShift},
        {"shifted F7 sends its UDK", Key::F7, "D", kUdk, smallScreen(), kShift},
        {"F6 unshifted", Key::F6, "\x9b" "17~", kUdk},
        {"a shifted key without UDK", Key::F8, "\x9b" "19~", kUdk, smallScreen(), kShift},
        {"locked keys refuse a new definition", Key::F6, "A", "\x1bP0;0|17/41\x1b\\\x1bP0;1|17/42\x1b\\", smallScreen(), kShift},
        {"Pc 1 keeps the other keys", Key::F6, "A", "\x1bP;1|17/41;18/42\x1b\\\x1bP1;1|18/43\x1b\\", smallScreen(), kShift},
        {"Pc 1 replaces the key it names", Key::F7, "C", "\x1bP;1|17/41;18/42\x1b\\\x1bP1;1|18/43\x1b\\", smallScreen(), kShift},
        {"Pc 0 clears all first", Key::F6, "\x9b" "17~", "\x1bP;1|17/41\x1b\\\x1bP0;1|18/43\x1b\\", smallScreen(), kShift},
        {"a DECUDK cut short stores nothing", Key::F6, "\x9b" "17~", "\x1bP;1|17/41\x18", smallScreen(), kShift},
        {"a bad definition is skipped, the next one kept", Key::F7, "B", "\x1bP;1|17/4G;18/42\x1b\\", smallScreen(), kShift},
        {"a definition over 256 bytes is dropped", Key::F6, "\x9b" "17~", "\x1bP;1|17/" + std::string(514, '4') + "\x1b\\",
         smallScreen(), kShift},
        {"UDKs need the VT220 level", Key::F6, "", "\x1bP;1|17/41\x1b\\", kVt100, kShift},
        {"a locked keyboard sends nothing", Key::Return, "", "\x1b[2h"},
        {"KAM reset unlocks", Key::Return, "\n", "\x1b[2h\x1b[2l"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        Terminal term(c.settings, &rec);
        term.write(c.setup);
        rec.host.clear();
        bool sent = term.keyPress(c.key, c.mods);
        EXPECT_EQ(visible(rec.host), visible(c.expected));
        EXPECT_EQ(sent, !c.expected.empty());
    }
}

TEST(Keyboard, UdkDefinitionSplitAcrossWrites) {
    Recorder rec;
    Terminal term(smallScreen(), &rec);
    for (char ch : std::string("\x1bP0;1|17/68656C6C6F;28/3F\x1b\\")) term.write(&ch, 1);
    term.keyPress(Key::F6, kShift);
    term.keyPress(Key::F15, kShift);
    EXPECT_EQ(rec.host, "hello?");
    EXPECT_FALSE(term.modes().userKeysLocked);
}

TEST(Keyboard, AutoRepeatFollowsDecarm) {
    Recorder rec;
    Terminal term(smallScreen(), &rec);
    EXPECT_TRUE(term.keyPress(Key::Kp1, {}, true));
    term.write("\x1b[?8l");
    EXPECT_FALSE(term.keyPress(Key::Kp1, {}, true));
    EXPECT_TRUE(term.keyPress(Key::Kp1, {}, false));
    EXPECT_EQ(rec.host, "11");
}

TEST(Keyboard, TypedText) {
    Settings german = smallScreen();
    german.nationality = Nationality::German;
    struct TextCase {
        const char* name;
        std::u32string text;
        std::string expected;
        Settings settings = smallScreen();
        std::string setup = {};
    };
    const std::vector<TextCase> cases = {
        {"ASCII", U"abc", "abc"},
        {"controls as they are", U"\x01\x1b", "\x01\x1b"},
        {"ISO-8859-1 as 8-bit codes", U"é£", "\xe9\xa3"},
        {"DEC multinational OE", U"Œœ", "\xd7\xf7"},
        {"a VT100 sends 7 bits only", U"aé", "a", kVt100},
        {"national mode sends the replacement code", U"Äa[", "[a", german, "\x1b[?42h"},
        {"characters outside the sets are dropped", U"€x", "x"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        Terminal term(c.settings, &rec);
        term.write(c.setup);
        term.typeText(c.text);
        EXPECT_EQ(visible(rec.host), visible(c.expected));
    }
}

TEST(Keyboard, LocalEchoShowsWhatIsSent) {
    Recorder rec;
    Settings echo = smallScreen();
    echo.localEcho = true;
    Terminal term(echo, &rec);
    term.typeText(U"hi");
    term.typeBytes("\r\n!");
    EXPECT_EQ(rec.host, "hi\r\n!");
    EXPECT_EQ(term.screen().text(0), "hi");
    EXPECT_EQ(term.screen().text(1), "!");
    term.write("\x1b[12h");  // SRM set: no echo
    term.typeText(U"x");
    EXPECT_EQ(term.screen().text(1), "!");
    term.write("\x1b[12l");
    term.typeText(U"y");
    EXPECT_EQ(term.screen().text(1), "!y");
}

TEST(Keyboard, PcLayouts) {
    using K = KeyboardType;
    using P = KeypadLayout;
    constexpr Modifiers ctrl{false, true, false};
    struct LayoutCase {
        PcKey pc;
        std::optional<Key> key;
        char32_t text = 0;
        K keyboard = K::Enhanced;
        P keypad = P::DEC;
        Modifiers mods = {};
        bool numLock = true;
    };
    const std::vector<LayoutCase> cases = {
        {PcKey::F1, Key::PF1}, {PcKey::F4, Key::PF4}, {PcKey::F5, Key::F5}, {PcKey::F12, Key::F12},
        {PcKey::F1, Key::F11, 0, K::Enhanced, P::DEC, ctrl}, {PcKey::F10, Key::F20, 0, K::Enhanced, P::DEC, ctrl},
        {PcKey::F1, Key::F1, 0, K::LK250}, {PcKey::F1, Key::F13, 0, K::LK250, P::DEC, ctrl},
        {PcKey::F8, Key::F20, 0, K::LK250, P::DEC, ctrl},
        {PcKey::Home, Key::Find}, {PcKey::Insert, Key::InsertHere}, {PcKey::Delete, Key::Remove},
        {PcKey::End, Key::Select}, {PcKey::PageUp, Key::PrevScreen}, {PcKey::PageDown, Key::NextScreen},
        {PcKey::Insert, Key::Find, 0, K::LK250}, {PcKey::Home, Key::InsertHere, 0, K::LK250},
        {PcKey::PageUp, Key::Remove, 0, K::LK250}, {PcKey::Delete, Key::Select, 0, K::LK250},
        {PcKey::End, Key::PrevScreen, 0, K::LK250}, {PcKey::PageDown, Key::NextScreen, 0, K::LK250},
        {PcKey::NumLock, Key::PF1}, {PcKey::KpDivide, Key::PF2}, {PcKey::KpMultiply, Key::PF3},
        {PcKey::KpMinus, Key::PF4}, {PcKey::KpPlus, Key::KpMinus},
        {PcKey::KpPlus, Key::KpComma, 0, K::Enhanced, P::DEC, {true, false, false}},
        {PcKey::Kp7, Key::Kp7}, {PcKey::KpDecimal, Key::KpPeriod}, {PcKey::KpEnter, Key::KpEnter},
        {PcKey::KpDivide, std::nullopt, U'/', K::Enhanced, P::IBM}, {PcKey::KpPlus, std::nullopt, U'+', K::Enhanced, P::IBM},
        {PcKey::Kp7, Key::Kp7, 0, K::Enhanced, P::IBM},
        {PcKey::Kp7, Key::Find, 0, K::Enhanced, P::IBM, {}, false},
        {PcKey::Kp8, Key::Up, 0, K::Enhanced, P::IBM, {}, false},
        {PcKey::Kp5, std::nullopt, 0, K::Enhanced, P::IBM, {}, false},
        {PcKey::NumLock, std::nullopt, 0, K::Enhanced, P::IBM},
        {PcKey::Up, Key::Up}, {PcKey::Backspace, Key::Backspace}, {PcKey::Return, Key::Return},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LayoutCase& c = cases[i];
        SCOPED_TRACE("layout case " + std::to_string(i));
        MappedKey m = mapPcKey(c.pc, c.mods, c.numLock, c.keyboard, c.keypad);
        EXPECT_EQ(m.key, c.key);
        EXPECT_EQ(m.text, c.text);
    }
}

TEST(Keyboard, PcKeyPressUsesTheSettingsLayouts) {
    Recorder rec;
    Settings ibm = smallScreen();
    ibm.keypad = KeypadLayout::IBM;
    ibm.emulation = Emulation::VT220_7Bit;
    Terminal term(ibm, &rec);
    term.pcKeyPress(PcKey::KpDivide);
    term.pcKeyPress(PcKey::F1);
    term.pcKeyPress(PcKey::Kp8, {}, false);
    EXPECT_EQ(visible(rec.host), visible("/\x1bOP\x1b[A"));
}

}  // namespace
}  // namespace tidewire::vt::test
