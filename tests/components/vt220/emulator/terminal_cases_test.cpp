// Push bytes, expect screen, cursor and replies: one table per function family, on a 20x5
// screen. Every case also runs byte by byte (see harness.h).
#include "tests/components/vt220/emulator/harness.h"

namespace tidewire::vt::test {
namespace {

using Pos = std::pair<int, int>;
using Row = std::pair<int, std::string>;

Settings with(void (*change)(Settings&)) {
    Settings s = smallScreen();
    change(s);
    return s;
}

TEST(TerminalCases, CursorMotion) {
    checkCases({
        {"CUP moves", "\x1b[3;5HX", {"", "", "    X"}, Pos{2, 5}},
        {"CUP without parameters homes", "abc\x1b[HZ", {"Zbc"}, Pos{0, 1}},
        {"CUU stops at the top", "\x1b[3;1H\x1b[10AX", {"X"}, Pos{0, 1}},
        {"CUD stops at the bottom", "\x1b[10BX", {"", "", "", "", "X"}, Pos{4, 1}},
        {"CUF stops at the right margin", "\x1b[50CX", {"                   X"}, Pos{0, 19}},
        {"CUB stops at the left margin", "ab\x1b[5DX", {"Xb"}, Pos{0, 1}},
        {"CUU stops at the top margin from inside", "\x1b[2;4r\x1b[3;1H\x1b[5AX", {"", "X"}, Pos{1, 1}},
        {"CUD stops at the bottom margin from inside", "\x1b[2;4r\x1b[2;1H\x1b[9BX", {"", "", "", "X"}, Pos{3, 1}},
        {"CR, LF and BS", "abc\rX\nY\bZ", {"Xbc", " Z"}, Pos{1, 2}},
        {"HT to the stops, then the margin", "a\tb\tc\td", {"a       b       c  d"}, Pos{0, 19}},
        {"TBC 3 clears all stops", "\x1b[3g\tX", {"                   X"}, Pos{0, 19}},
        {"HTS sets a stop", "\x1b[3g\x1b[5G\x1bH\r\tX", {"    X"}, Pos{0, 5}},
        {"HTS in 8 bits", "\x1b[3g\x1b[3G\x88\r\tX", {"  X"}, Pos{0, 3}},
        {"TBC 0 clears the stop at the cursor", "\x1b[9G\x1b[g\r\tX", {"                X"}, Pos{0, 17}},
        {"IND at the bottom scrolls", "\x1b[5;1HA\x1b" "DB", {"", "", "", "A", " B"}, Pos{4, 2}},
        {"IND in 8 bits", "\x1b[5;1HA\x84" "B", {"", "", "", "A", " B"}, Pos{4, 2}},
        {"NEL", "A\x1b" "EB", {"A", "B"}, Pos{1, 1}},
        {"NEL in 8 bits", "A\x85" "B", {"A", "B"}, Pos{1, 1}},
        {"RI at the top scrolls down", "A\x1bMB", {" B", "A"}, Pos{0, 2}},
        {"RI in 8 bits", "A\x8d" "B", {" B", "A"}, Pos{0, 2}},
        {"DECSC and DECRC keep position and rendition", "\x1b[2;3H\x1b[1m\x1b" "7\x1b[0m\x1b[HX\x1b" "8Y",
         {"X", "  Y"}, Pos{1, 3}, "", Row{1, "001"}},
        {"DECOM addresses inside the margins", "\x1b[2;4r\x1b[?6h\x1b[1;1HX\x1b[10;1HY", {"", "X", "", "Y"}, Pos{3, 1}},
        {"VT and FF act as LF", "a\x0b" "b\x0c" "c", {"a", " b", "  c"}, Pos{2, 3}},
        {"LNM makes LF a new line", "\x1b[20ha\nb", {"a", "b"}, Pos{1, 1}},
    });
}

TEST(TerminalCases, Erase) {
    const std::string abc = "abc\r\ndef\r\nghi\x1b[2;2H";
    checkCases({
        {"ED 0", abc + "\x1b[J", {"abc", "d"}, Pos{1, 1}},
        {"ED 1", abc + "\x1b[1J", {"", "  f", "ghi"}, Pos{1, 1}},
        {"ED 2 leaves the cursor", abc + "\x1b[2J", {}, Pos{1, 1}},
        {"EL 0", "abcdef\x1b[1;3H\x1b[K", {"ab"}, Pos{0, 2}},
        {"EL 1", "abcdef\x1b[1;3H\x1b[1K", {"   def"}, Pos{0, 2}},
        {"EL 2", "abcdef\x1b[1;3H\x1b[2K", {}, Pos{0, 2}},
        {"ECH", "abcdef\x1b[1;2H\x1b[3X", {"a   ef"}, Pos{0, 1}},
        {"ECH past the margin", "abcdef\x1b[1;5H\x1b[99X", {"abcd"}, Pos{0, 4}},
        {"DECSED keeps protected cells", "ab\x1b[1\"qCD\x1b[0\"qef\x1b[H\x1b[?J", {"  CD"}, Pos{0, 0}, "",
         Row{0, "00PP"}},
        {"DECSEL keeps protected cells", "ab\x1b[1\"qCD\x1b[2\"qef\x1b[?2K", {"  CD"}, std::nullopt, "", Row{0, "00PP"}},
        {"ED erases protected cells too", "\x1b[1\"qAB\x1b[2J", {}},
        {"SGR 0 keeps DECSCA", "\x1b[1\"q\x1b[0mA\x1b[?2K", {"A"}, std::nullopt, "", Row{0, "P"}},
    });
}

TEST(TerminalCases, InsertDelete) {
    const std::string lines = "a\r\nb\r\nc";
    checkCases({
        {"ICH", "abcdef\x1b[1;2H\x1b[2@", {"a  bcdef"}, Pos{0, 1}},
        {"ICH loses at the margin", "abcdefghijklmnopqrst\x1b[1;1H\x1b[2@", {"  abcdefghijklmnopqr"}, Pos{0, 0}},
        {"DCH", "abcdef\x1b[1;2H\x1b[2P", {"adef"}, Pos{0, 1}},
        {"IL", lines + "\x1b[2;3H\x1b[L", {"a", "", "b", "c"}, Pos{1, 0}},
        {"IL inside the margins", lines + "\r\nd\x1b[2;3r\x1b[2;1H\x1b[L", {"a", "", "b", "d"}, Pos{1, 0}},
        {"DL", lines + "\x1b[1;1H\x1b[M", {"b", "c"}, Pos{0, 0}},
        {"DL outside the margins does nothing", lines + "\x1b[2;3r\x1b[1;1H\x1b[M", {"a", "b", "c"}, Pos{0, 0}},
        {"IRM inserts", "abc\x1b[4h\x1b[1;2HXY\x1b[4l", {"aXYbc"}, Pos{0, 3}},
        {"IRM reset replaces", "abc\x1b[4h\x1b[4l\x1b[1;1HX", {"Xbc"}, Pos{0, 1}},
    });
}

TEST(TerminalCases, ScrollingAndWrap) {
    const std::string five = "1\r\n2\r\n3\r\n4\r\n5";
    const std::string alphabet = "abcdefghijklmnopqrstuv";
    checkCases({
        {"LF at the bottom scrolls", five + "\r\n6", {"2", "3", "4", "5", "6"}, Pos{4, 1}},
        {"DECSTBM scrolls the region only", five + "\x1b[2;4r\x1b[4;1H\n", {"1", "3", "4", "", "5"}, Pos{3, 0}},
        {"RI at the top margin", five + "\x1b[2;4r\x1b[2;1H\x1bM", {"1", "", "2", "3", "5"}, Pos{1, 0}},
        {"invalid margins are ignored", "ab\x1b[4;2rc", {"abc"}, Pos{0, 3}},
        {"LF below the region at the last row", "\x1b[1;3r\x1b[5;1HA\nB", {"", "", "", "", "AB"}, Pos{4, 2}},
        {"autowrap", alphabet, {"abcdefghijklmnopqrst", "uv"}, Pos{1, 2}},
        {"the last column waits for the next character", alphabet.substr(0, 20) + "\rX", {"Xbcdefghijklmnopqrst"}, Pos{0, 1}},
        {"DECAWM reset overwrites the last column", "\x1b[?7l" + alphabet, {"abcdefghijklmnopqrsv"}, Pos{0, 19}},
        {"wrap set up off", alphabet, {"abcdefghijklmnopqrsv"}, Pos{0, 19}, "", std::nullopt,
         with([](Settings& s) { s.autoWrap = false; })},
        {"wrap at the bottom scrolls", "\x1b[5;1H" + alphabet, {"", "", "", "abcdefghijklmnopqrst", "uv"}, Pos{4, 2}},
        {"BS from the last column", alphabet.substr(0, 20) + "\bX", {"abcdefghijklmnopqrXt"}, Pos{0, 19}},
    });
}

TEST(TerminalCases, RenditionAndLines) {
    checkCases({
        {"SGR sets and clears each attribute",
         "\x1b[1mB\x1b[4mU\x1b[0;5mK\x1b[7mR\x1b[8mI\x1b[22;24;25;27;28mN\x1b[1;7mX\x1b[mZ", {"BUKRINXZ"},
         std::nullopt, "", Row{0, "134<L09"}},
        {"colours are ignored", "\x1b[31;1;44mA", {"A"}, std::nullopt, "", Row{0, "1"}},
        {"a double-width line holds half the columns", "\x1b#6abcdefghijkl", {"abcdefghij", "kl"}, Pos{1, 2}},
        {"the right half is lost when a line becomes double width", "abcdefghijklmno\x1b#6\x1b#5", {"abcdefghij"}},
        {"the cursor stays on a double-width line", "\x1b[1;15H\x1b#6X", {"         X"}, Pos{0, 9}},
        {"double-height halves", "\x1b#3Hi\r\n\x1b#4Hi", {"Hi", "Hi"}, Pos{1, 2}},
        {"DECALN fills the screen and homes", "ab\x1b#8",
         {"EEEEEEEEEEEEEEEEEEEE", "EEEEEEEEEEEEEEEEEEEE", "EEEEEEEEEEEEEEEEEEEE", "EEEEEEEEEEEEEEEEEEEE",
          "EEEEEEEEEEEEEEEEEEEE"},
         Pos{0, 0}},
    });
}

TEST(TerminalCases, CharacterSets) {
    checkCases({
        {"DEC special graphics in G0", "\x1b(0lqkxmj\x1b(Bq", {"┌─┐│└┘q"}},
        {"SO and SI with graphics in G1", "\x1b)0a\x0eq\x0fq", {"a─q"}},
        {"UK", "\x1b(A#\x1b(B#", {"£#"}},
        {"German", "\x1b(K[\\]{|}~@", {"ÄÖÜäöüß§"}},
        {"French", "\x1b(R#@[\\]{|}~", {"£à°ç§éùè¨"}},
        {"Swedish", "\x1b(H@[\\]^`{|}~", {"ÉÄÖÅÜéäöåü"}},
        {"GR is DEC supplemental at start", "\xa3\xd7\xe9\xfd", {"£Œéÿ"}},
        {"ISO Latin-1 as a 96-character set in G2", "\x1b.A\xd7\xa0x", {"×\u00A0x"}},
        {"DEC supplemental by %5", "\x1b(%5W\x1b(BW", {"ŒW"}},
        {"DEC supplemental by <", "\x1b(<W", {"Œ"}},
        {"LS2 and LS0", "\x1b*0\x1bnq\x0fq", {"─q"}},
        {"LS3", "\x1b+A\x1bo#\x0f#", {"£#"}},
        {"LS1R", "\x1b)0\x1b~\xf1", {"─"}},
        {"LS3R and LS2R", "\x1b+0\x1b|\xf1\x1b}\xf1", {"─ñ"}},
        {"SS2 takes one character", "\x1b*0\x1bNqq", {"─q"}},
        {"SS2 in 8 bits", "\x1b*0\x8eqq", {"─q"}},
        {"SS3 in 8 bits", "\x1b+A\x8f##", {"£#"}},
        {"DECNRCM uses the keyboard's national set", "\x1b[?42h[\x1b[?42l[", {"Ä["}, std::nullopt, "", std::nullopt,
         with([](Settings& s) { s.nationality = Nationality::German; })},
        {"an unknown set is ignored", "\x1b(Xq", {"q"}},
        {"DECSC keeps the sets", "\x1b(0\x1b" "7\x1b(B\x1b" "8q", {"─"}},
    });
}

TEST(TerminalCases, Replies) {
    const Settings vt100 = with([](Settings& s) { s.emulation = Emulation::VT100; });
    const Settings sevenBit = with([](Settings& s) { s.emulation = Emulation::VT220_7Bit; });
    checkCases({
        {"DA as a VT220 in 8 bits", "\x1b[c", {}, std::nullopt, "\x9b?62;1;2;6;8;9c"},
        {"DA 0", "\x1b[0c", {}, std::nullopt, "\x9b?62;1;2;6;8;9c"},
        {"DA in 7 bits", "\x1b[c", {}, std::nullopt, "\x1b[?62;1;2;6;8;9c", std::nullopt, sevenBit},
        {"S7C1T", "\x1b F\x1b[c", {}, std::nullopt, "\x1b[?62;1;2;6;8;9c"},
        {"S8C1T", "\x1b G\x1b[c", {}, std::nullopt, "\x9b?62;1;2;6;8;9c", std::nullopt, sevenBit},
        {"DA2", "\x1b[>c", {}, std::nullopt, "\x9b>1;10;0c"},
        {"DA2 in 7 bits", "\x1b[>0c", {}, std::nullopt, "\x1b[>1;10;0c", std::nullopt, sevenBit},
        {"DA as a VT100", "\x1b[c\x1b[>c", {}, std::nullopt, "\x1b[?1;2c", std::nullopt, vt100},
        {"S8C1T is ignored by a VT100", "\x1b G\x1b[c", {}, std::nullopt, "\x1b[?1;2c", std::nullopt, vt100},
        {"8-bit CSI is not a control to a VT100", "\x9b" "c", {"c"}, std::nullopt, "", std::nullopt, vt100},
        {"8-bit CSI", "\x9b" "c", {}, std::nullopt, "\x9b?62;1;2;6;8;9c"},
        {"DSR 5", "\x1b[5n", {}, std::nullopt, "\x9b" "0n"},
        {"DSR 6", "\x1b[3;5H\x1b[6n", {}, std::nullopt, "\x9b" "3;5R"},
        {"DSR 6 in origin mode", "\x1b[2;4r\x1b[?6h\x1b[2;3H\x1b[6n", {}, std::nullopt, "\x1b[2;3R", std::nullopt, sevenBit},
        {"UDK status", "\x1b[?25n", {}, std::nullopt, "\x1b[?20n", std::nullopt, sevenBit},
        {"UDK status after a locking DECUDK", "\x1bP|17/41\x1b\\\x1b[?25n", {}, std::nullopt, "\x1b[?21n", std::nullopt, sevenBit},
        {"keyboard status", "\x1b[?26n", {}, std::nullopt, "\x1b[?27;1n", std::nullopt, sevenBit},
        {"keyboard status, German", "\x1b[?26n", {}, std::nullopt, "\x9b?27;7n", std::nullopt,
         with([](Settings& s) { s.nationality = Nationality::German; })},
        {"DECID", "\x1bZ", {}, std::nullopt, "\x9b?62;1;2;6;8;9c"},
        {"DECREQTPARM", "\x1b[x\x1b[1x", {}, std::nullopt, "\x1b[2;1;1;112;112;1;0x\x1b[3;1;1;112;112;1;0x", std::nullopt, sevenBit},
        {"DECSCL 61 makes a VT100", "\x1b[61\"p\x1b[c", {}, std::nullopt, "\x1b[?1;2c"},
        {"DECSCL 62;1 makes a 7-bit VT220", "\x1b[62;1\"p\x1b[c", {}, std::nullopt, "\x1b[?62;1;2;6;8;9c"},
        {"DECSCL 62;2 makes an 8-bit VT220", "\x1b[62;2\"p\x1b[c", {}, std::nullopt, "\x9b?62;1;2;6;8;9c", std::nullopt, sevenBit},
        {"ENQ sends the decoded answerback", "\x05", {}, std::nullopt, "\x05" "A^", std::nullopt,
         with([](Settings& s) { s.answerback = "^E\\101^^"; })},
        {"ENQ without answerback sends nothing", "\x05", {}, std::nullopt, ""},
    });
}

TEST(TerminalCases, Vt52) {
    const Settings vt52 = with([](Settings& s) { s.emulation = Emulation::VT52; });
    checkCases({
        {"ESC Y", "\x1bY\"$X", {"", "", "    X"}, Pos{2, 5}, "", std::nullopt, vt52},
        {"ESC Y off the screen keeps the row", "ab\x1bY%$X", {"ab  X"}, Pos{0, 5}, "", std::nullopt, vt52},
        {"cursor up and left", "\x1bY\"\"\x1b" "A\x1b" "DX", {"", " X"}, Pos{1, 2}, "", std::nullopt, vt52},
        {"home and erase to end of line", "abc\r\ndef\x1bH\x1bK", {"", "def"}, Pos{0, 0}, "", std::nullopt, vt52},
        {"erase to end of screen", "abc\r\ndef\x1bY  \x1bJ", {}, Pos{0, 0}, "", std::nullopt, vt52},
        {"reverse line feed", "a\x1bIb", {" b", "a"}, Pos{0, 2}, "", std::nullopt, vt52},
        {"identify", "\x1bZ", {}, std::nullopt, "\x1b/Z", std::nullopt, vt52},
        {"graphics mode", "\x1b" "Fq\x1bGq", {"─q"}, std::nullopt, "", std::nullopt, vt52},
        {"ANSI sequences are not understood", "\x1b[1mA", {"1mA"}, std::nullopt, "", Row{0, ""}, vt52},
        {"ESC < returns to ANSI", "\x1b<\x1b[c", {}, std::nullopt, "\x1b[?1;2c", std::nullopt, vt52},
        {"DECANM reset enters VT52", "\x1b[?2l\x1bZ", {}, std::nullopt, "\x1b/Z"},
        // A VT220 leaves VT52 mode for VT100 mode, where 8-bit controls are not recognized.
        {"ESC < enters VT100 mode, not the level before", "\x1b[?2l\x1b<\x1b G\x1b[6n\x1b[c", {},
         std::nullopt, "\x1b[1;1R\x1b[?1;2c"},
    });
}

TEST(TerminalCases, SoftAndHardReset) {
    const std::string alphabet = "abcdefghijklmnopqrstuv";
    checkCases({
        {"DECSTR keeps screen and cursor, resets rendition and insert", "\x1b[1mab\x1b[4h\x1b[!p\x1b[Dc", {"ac"}, Pos{0, 2},
         "", Row{0, "1"}},
        {"DECSTR resets margins and origin mode", "\x1b[2;3r\x1b[?6h\x1b[!p\x1b[5;1HX", {"", "", "", "", "X"}, Pos{4, 1}},
        {"DECSTR resets the character sets", "\x1b(0\x1b[!pq", {"q"}},
        {"DECSTR turns autowrap off", "\x1b[!p" + alphabet, {"abcdefghijklmnopqrsv"}},
        {"DECSTR keeps the tab stops", "\x1b[3g\x1b[!p\tX", {"                   X"}},
        {"RIS clears the screen and homes", "ab\x1b[3;3Hcd\x1b" "cX", {"X"}, Pos{0, 1}},
        {"RIS sets the tab stops", "\x1b[3g\x1b" "c\tX", {"        X"}},
        {"RIS restores autowrap from the set-up", "\x1b[?7l\x1b" "c" + alphabet, {"abcdefghijklmnopqrst", "uv"}},
        {"RIS restores the level", "\x1b[61\"p\x1b" "c\x1b[c", {}, std::nullopt, "\x9b?62;1;2;6;8;9c"},
    });
}

TEST(TerminalCases, DisplayControls) {
    const Settings shown = with([](Settings& s) { s.displayControls = true; });
    checkCases({
        {"controls are shown, LF also starts a line", "a\x1b[1mb\r\nc", {"a␛[1mb␍␊", "c"}, Pos{1, 1}, "", Row{0, ""}, shown},
        {"C1 controls are shown", "\x84\x9b", {"\uE084\uE09B"}, std::nullopt, "", std::nullopt, shown},
        {"CRM set starts showing", "x\x1b[3h\x07y", {"x␇y"}},
        {"CSI 3 l is shown, then acted on", "\x1b[3lA\x1b[1mB", {"␛[3lAB"}, std::nullopt, "", Row{0, "000001"}, shown},
        {"8-bit CSI 3 l", "\x9b" "3l\x1b[1mB", {"\uE09B3lB"}, std::nullopt, "", Row{0, "0001"}, shown},
        {"answerback is not sent while shown", "\x05", {"␅"}, std::nullopt, "", std::nullopt, shown},
    });
}

TEST(TerminalCases, ParserRobustness) {
    checkCases({
        {"CAN cancels a sequence", "\x1b[1\x18m", {"m"}, std::nullopt, "", Row{0, ""}},
        {"SUB cancels and shows the error character", "\x1b[1\x1am", {"⸮m"}},
        {"a C0 control inside CSI is acted on", "ab\x1b[1\bmX", {"aX"}, std::nullopt, "", Row{0, "01"}},
        {"ESC inside CSI starts again", "\x1b[1\x1b[4mX", {"X"}, std::nullopt, "", Row{0, "2"}},
        {"huge parameters are clamped", "\x1b[99999999999999999999;3HX", {"", "", "", "", "  X"}},
        {"parameters past sixteen are dropped", "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;1mX", {"X"}, std::nullopt, "", Row{0, ""}},
        {"three intermediates make a sequence void", "\x1b[  !pX", {"X"}},
        {"a colon makes a sequence void", "\x1b[1:2mX", {"X"}, std::nullopt, "", Row{0, ""}},
        {"OSC is swallowed to ST", "a\x1b]0;title\x1b\\b", {"ab"}},
        {"OSC also ends with BEL", "a\x1b]0;title\x07" "b", {"ab"}},
        {"PM, APC and SOS are swallowed", "a\x1b^x\x1b\\b\x1b_y\x9c" "c\x1bXz\x1b\\d", {"abcd"}},
        {"an unknown DCS is swallowed", "a\x1bPqabc\x1b\\b", {"ab"}},
        {"a DCS cut short by an escape sequence", "a\x1bPqabc\x1b[1mb", {"ab"}, std::nullopt, "", Row{0, "01"}},
        {"a DCS that goes on and on is swallowed until cut", "\x1bP1;1|17/" + std::string(200000, '4') + "\x18" "ab", {"ab"}},
        {"an OSC that goes on and on", "\x1b]" + std::string(200000, 'o') + "\x1b\\ab", {"ab"}},
        {"NUL and DEL are ignored", std::string("a\0b\x7f" "c", 5), {"abc"}},
    });
}

TEST(TerminalCases, BellsAndErrors) {
    checkCases({
        {.name = "BEL rings once", .input = "a\x07" "b", .screen = {"ab"}, .bells = 1},
        {.name = "each BEL rings", .input = "\x07\x07\x07", .screen = {}, .bells = 3},
        {.name = "BEL ending an OSC does not ring", .input = "a\x1b]0;t\x07" "b", .screen = {"ab"}},
        {.name = "BEL shown by CRM does not ring", .input = "x\x1b[3h\x07y", .screen = {"x␇y"}},
        {.name = "printing the screen with no printer reports the loss", .input = "ok\x1b[i",
         .screen = {"ok"}, .errors = {"The printer is not available; 12 bytes were not printed."},
         .printerWorks = false},
    });
}

}  // namespace
}  // namespace tidewire::vt::test
