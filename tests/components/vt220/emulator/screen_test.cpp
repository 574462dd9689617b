// The screen: history of bounded size, scrolling regions kept out of the history, damage,
// resize that keeps the text and the cursor line, and the terminal's size and mode reports.
#include "tests/components/vt220/emulator/harness.h"

namespace tidewire::vt::test {
namespace {

std::string lines(int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i) out += std::to_string(i) + (i < to ? "\r\n" : "");
    return out;
}

TEST(Screen, HistoryKeepsTheNewestLinesUpToItsCapacity) {
    Terminal term(smallScreen());  // 5 rows, 10 history lines
    term.write(lines(1, 30));
    const Screen& s = term.screen();
    EXPECT_EQ(s.historySize(), 10);
    EXPECT_EQ(s.text(0), "26");
    EXPECT_EQ(s.text(-1), "25");
    EXPECT_EQ(s.text(-10), "16");
    EXPECT_EQ(s.linesScrolledOff(), 25u);
}

TEST(Screen, NoHistoryWhenItsSizeIsZero) {
    Settings none = smallScreen();
    none.scrollback = 0;
    Terminal term(none);
    term.write(lines(1, 8));
    EXPECT_EQ(term.screen().historySize(), 0);
    EXPECT_EQ(term.screen().text(0), "4");
    EXPECT_EQ(term.screen().text(4), "8");
}

TEST(Screen, NegativeHistorySizeCountsAsItsMagnitude) {
    Settings negative = smallScreen();
    negative.scrollback = -3;
    Terminal term(negative);
    EXPECT_EQ(term.screen().historyCapacity(), 3);
}

TEST(Screen, RegionScrollsAndDeletedLinesStayOutOfTheHistory) {
    Terminal term(smallScreen());
    term.write(lines(1, 5) + "\x1b[2;4r\x1b[4;1H\n\n\x1b[r\x1b[H\x1b[2M");
    EXPECT_EQ(term.screen().historySize(), 0);
}

TEST(Screen, DamageMarksOnlyWhatChanged) {
    Terminal term(smallScreen());
    term.clearDamage();
    EXPECT_FALSE(term.screen().damaged());
    term.write("\x1b[3;5Hxy");
    const Screen& s = term.screen();
    EXPECT_TRUE(s.damaged());
    EXPECT_TRUE(s.rowDamage(0).empty());
    EXPECT_EQ(s.rowDamage(2).first, 4);
    EXPECT_EQ(s.rowDamage(2).last, 5);
    term.clearDamage();
    term.write("\x1b[5;1H\n");  // a scroll moves every row
    for (int r = 0; r < s.rows(); ++r) EXPECT_FALSE(s.rowDamage(r).empty()) << r;
}

TEST(Screen, ShrinkingKeepsTheCursorLineOnScreen) {
    Recorder rec;
    Terminal term(smallScreen(), &rec);
    term.write(lines(1, 5));
    term.resize(10, 3);
    const Screen& s = term.screen();
    EXPECT_EQ(s.rows(), 3);
    EXPECT_EQ(s.cols(), 10);
    EXPECT_EQ(s.text(0), "3");
    EXPECT_EQ(s.text(2), "5");
    EXPECT_EQ(s.text(-1), "2");
    EXPECT_EQ(term.cursor().row, 2);
    EXPECT_EQ(term.cursor().col, 1);
}

TEST(Screen, ShrinkingDropsBlankLinesBelowTheCursorFirst) {
    Terminal term(smallScreen());
    term.write("top\r\nsecond");
    term.resize(20, 2);
    EXPECT_EQ(term.screen().text(0), "top");
    EXPECT_EQ(term.screen().text(1), "second");
    EXPECT_EQ(term.screen().historySize(), 0);
}

TEST(Screen, GrowingAndNarrowingKeepTheText) {
    Terminal term(smallScreen());
    term.write("abcdefghij\r\nxyz");
    term.resize(5, 8);
    EXPECT_EQ(term.screen().text(0), "abcde");
    EXPECT_EQ(term.screen().text(1), "xyz");
    EXPECT_EQ(term.screen().text(7), "");
    term.resize(12, 8);
    EXPECT_EQ(term.screen().text(0), "abcde");
    term.write("\x1b[1;12HZ");
    EXPECT_EQ(term.screen().text(0), "abcde      Z");
}

TEST(Screen, SizesOutOfRangeAreClamped) {
    Settings huge = smallScreen();
    huge.cols = 100000;
    huge.rows = -5;
    huge.scrollback = 1 << 30;
    Terminal term(huge);
    EXPECT_EQ(term.screen().cols(), Screen::kMaxCols);
    EXPECT_EQ(term.screen().rows(), 1);
    EXPECT_EQ(term.screen().historyCapacity(), Screen::kMaxHistory);
}

TEST(Screen, DeccolmSwitchesTo132AndBack) {
    int lastCols = 0;
    struct SizeRecorder : Recorder {
        int* cols;
        void resized(int c, int) override { *cols = c; }
    } sizes;
    sizes.cols = &lastCols;
    Settings s = smallScreen();
    s.cols = 80;
    Terminal term(s, &sizes);
    term.write("text\x1b[?3h");
    EXPECT_EQ(term.screen().cols(), 132);
    EXPECT_EQ(lastCols, 132);
    EXPECT_EQ(term.screen().text(0), "");
    EXPECT_TRUE(term.modes().columns132);
    term.write("\x1b[?3l");
    EXPECT_EQ(term.screen().cols(), 80);
    term.write("\x1b[?3h\x1b" "c");
    EXPECT_EQ(term.screen().cols(), 80);
}

TEST(Screen, ModesFollowTheHost) {
    Terminal term(smallScreen());
    term.write("\x1b[?25l\x1b[?5h\x1b[2h\x1b[4h\x1b[20h\x1b[?4h\x1b[?1h\x1b=\x1b[?42h");
    Modes m = term.modes();
    EXPECT_FALSE(m.cursorVisible);
    EXPECT_FALSE(term.cursor().visible);
    EXPECT_TRUE(m.reverseScreen);
    EXPECT_TRUE(m.keyboardLocked);
    EXPECT_TRUE(m.insert);
    EXPECT_TRUE(m.newLine);
    EXPECT_TRUE(m.smoothScroll);
    EXPECT_TRUE(m.cursorKeysApplication);
    EXPECT_TRUE(m.keypadApplication);
    EXPECT_TRUE(m.nationalReplacement);
    term.write("\x1b[!p");
    m = term.modes();
    EXPECT_TRUE(m.cursorVisible);
    EXPECT_FALSE(m.keyboardLocked);
    EXPECT_FALSE(m.insert);
    EXPECT_FALSE(m.cursorKeysApplication);
    EXPECT_TRUE(m.reverseScreen);  // DECSTR leaves the screen mode
}

TEST(Screen, SettingsGiveTheStartModes) {
    Settings s = smallScreen();
    s.inverseVideo = true;
    s.scroll = ScrollMode::Smooth;
    s.localEcho = true;
    s.keypadApplication = true;
    s.emulation = Emulation::VT52;
    Terminal term(s);
    Modes m = term.modes();
    EXPECT_TRUE(m.reverseScreen);
    EXPECT_TRUE(m.smoothScroll);
    EXPECT_TRUE(m.localEcho);
    EXPECT_TRUE(m.keypadApplication);
    EXPECT_EQ(m.emulation, Emulation::VT52);
    s.emulation = Emulation::VT100;
    s.inverseVideo = false;
    term.setSettings(s);
    EXPECT_EQ(term.modes().emulation, Emulation::VT100);
    EXPECT_FALSE(term.modes().reverseScreen);
}

TEST(Screen, BellRingsAndInverseVideoRepaintsEverything) {
    Recorder rec;
    Terminal term(smallScreen(), &rec);
    term.write("\x07" "a\x1b[1\x07mb");  // BEL also acts inside a sequence
    EXPECT_EQ(rec.bells, 2);
    EXPECT_EQ(attrText(term.screen(), 0), "01");
    term.clearDamage();
    term.write("\x1b[?5h");
    for (int r = 0; r < term.screen().rows(); ++r) EXPECT_FALSE(term.screen().rowDamage(r).empty()) << r;
}

TEST(Screen, ControlMnemonics) {
    EXPECT_EQ(controlMnemonic(U'\u240D'), "CR");
    EXPECT_EQ(controlMnemonic(U'\u2421'), "DEL");
    EXPECT_EQ(controlMnemonic(kC1Picture + 0x9B), "CSI");
    EXPECT_EQ(controlMnemonic(U'A'), "");
}

TEST(Answerback, Escapes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"^M^J", "\r\n"},
        {"^m", "\r"},
        {"^@x", std::string("\0x", 2)},
        {"^_", "\x1f"},
        {"^^", "^"},
        {"^1", "^1"},
        {"\\101\\102", "AB"},
        {"\\\\", "\\"},
        {"\\777", "\\777"},
        {"\\12", "\\12"},
        {"a^", "a^"},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(decodeAnswerback(text), bytes) << text;
}

}  // namespace
}  // namespace tidewire::vt::test
