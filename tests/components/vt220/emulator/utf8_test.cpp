// The utf-8 encoding: a table of UTF-8 streams (boot-log bullets, box drawing, Latin-1 and
// Greek, CJK and emoji with the last column, combining accents, every kind of malformed
// sequence), each run whole, byte by byte and split in two at every byte; wide cells kept whole
// by overwrites, erases, inserts and deletes; C1 not recognised; keys, answerback and printer.
#include "tests/components/vt220/emulator/harness.h"

namespace tidewire::vt::test {
namespace {

using Pos = std::pair<int, int>;
using Row = std::pair<int, std::string>;

Settings utf8(void (*change)(Settings&) = nullptr) {
    Settings s = smallScreen();
    s.encoding = Encoding::Utf8;
    if (change) change(s);
    return s;
}

// Every case once more, written in two parts cut at each byte.
void checkSplits(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        for (std::size_t cut = 1; cut < c.input.size(); ++cut) {
            SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(cut));
            Recorder rec;
            Terminal term(c.settings, &rec);
            term.write(std::string_view(c.input).substr(0, cut));
            term.write(std::string_view(c.input).substr(cut));
            for (int r = 0; r < term.screen().rows(); ++r)
                EXPECT_EQ(term.screen().text(r), r < int(c.screen.size()) ? c.screen[std::size_t(r)] : "");
            EXPECT_EQ(visible(rec.host), visible(c.host));
        }
    }
}

void checkAll(const std::vector<Case>& cases) {
    for (Case c : cases) {
        if (c.settings.encoding != Encoding::Utf8) c.settings = utf8();
        checkCase(c, false);
        checkCase(c, true);
        checkSplits({c});
    }
}

TEST(Utf8, Text) {
    checkAll({
        {"boot-log bullets", "[  \xe2\x97\x8f  ] ok\r\n[ \xe2\x9c\x93 ] done", {"[  ●  ] ok", "[ ✓ ] done"}, Pos{1, 10}},
        {"box drawing", "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\r\n\xe2\x94\x82\xe2\x95\xb3\xe2\x94\x82\r\n"
                        "\xe2\x95\x9a\xe2\x95\x90\xe2\x95\x9d", {"┌─┐", "│╳│", "╚═╝"}, Pos{2, 3}},
        {"Latin-1 and Greek", "caf\xc3\xa9 \xc2\xbd \xce\xb1\xce\xb2\xce\xb3 \xce\xa9", {"café ½ αβγ Ω"}, Pos{0, 12}},
        {"CJK takes two cells each", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e!", {"日本語!"}, Pos{0, 7}},
        {"an emoji takes two cells", "a\xf0\x9f\x98\x80z", {"a😀z"}, Pos{0, 4}},
        {"a wide character at the last column wraps whole",
         std::string(19, 'x') + "\xe4\xb8\xad" "b", {std::string(19, 'x'), "中b"}, Pos{1, 3}},
        {"an emoji at the last column wraps whole",
         std::string(19, 'x') + "\xf0\x9f\x98\x80", {std::string(19, 'x'), "😀"}, Pos{1, 2}},
        {"a wide character that ends at the last column waits to wrap",
         std::string(18, 'x') + "\xe4\xb8\xad" "b", {std::string(18, 'x') + "中", "b"}, Pos{1, 1}},
        {"without auto wrap a wide character takes the last two columns",
         "\x1b[?7l" + std::string(19, 'x') + "\xe4\xb8\xad", {std::string(18, 'x') + "中"}, Pos{0, 19}},
        {"combining accents join the character before", "e\xcc\x81le\xcc\x80ve", {"e\u0301le\u0300ve"}, Pos{0, 5}},
        {"two marks on one character", "a\xcc\x88\xcc\x81", {"a\u0308\u0301"}, Pos{0, 1}},
        {"a mark joins a wide character whole", "\xe4\xb8\xad\xe3\x82\x99x", {"中\u3099x"}, Pos{0, 3}},
        {"a mark after the last column joins it", std::string(19, 'x') + "y\xcc\x81", {std::string(19, 'x') + "y\u0301"},
         Pos{0, 19}},
        {"a mark at the start of a line has nothing to join", "\xcc\x81" "a", {"a"}, Pos{0, 1}},
        {"a new character drops the old marks", "e\xcc\x81\rx", {"x"}, Pos{0, 1}},
        {"character sets still apply to ASCII", "\x1b(0lqk\x1b(B \xc3\xa9\x1b(K[", {"┌─┐ éÄ"}},
        {"a shift applies to the next ASCII character only", "\x1b*0\x1bN\xc3\xa9q", {"éq"}},
        {"controls between characters", "\xce\xb1\r\n\xce\xb2\t\xce\xb3", {"α", "β       γ"}, Pos{1, 9}},
    });
}

TEST(Utf8, EachMalformedSequenceIsOneReplacementAndTheNextCharacterStays) {
    checkAll({
        {"truncated two-byte", "\xc3x", {"\uFFFDx"}, Pos{0, 2}},
        {"truncated three-byte", "\xe2\x97x", {"\uFFFDx"}, Pos{0, 2}},
        {"truncated four-byte", "\xf0\x9f\x98x", {"\uFFFDx"}, Pos{0, 2}},
        {"truncated by another character", "\xe2\x97\xce\xb1", {"\uFFFDα"}, Pos{0, 2}},
        {"truncated by a lead byte", "\xe2\xe2\x9c\x93", {"\uFFFD✓"}, Pos{0, 2}},
        {"truncated by ESC", "\xe2\x1b[1mx", {"\uFFFDx"}, Pos{0, 2}, "", Row{0, "01"}},
        {"truncated by a control", "\xc3\r", {"\uFFFD"}, Pos{0, 0}},
        {"a stray continuation byte", "\x80x", {"\uFFFDx"}, Pos{0, 2}},
        {"two stray continuation bytes", "\xbf\x80x", {"\uFFFD\uFFFDx"}, Pos{0, 3}},
        {"overlong two-byte", "\xc0\xafx", {"\uFFFDx"}, Pos{0, 2}},
        {"overlong three-byte", "\xe0\x80\xafx", {"\uFFFDx"}, Pos{0, 2}},
        {"overlong four-byte", "\xf0\x80\x80\xafx", {"\uFFFDx"}, Pos{0, 2}},
        {"high surrogate", "\xed\xa0\x80x", {"\uFFFDx"}, Pos{0, 2}},
        {"low surrogate", "\xed\xbf\xbfx", {"\uFFFDx"}, Pos{0, 2}},
        {"above U+10FFFF", "\xf4\x90\x80\x80x", {"\uFFFDx"}, Pos{0, 2}},
        {"lead byte F5", "\xf5\x80\x80\x80x", {"\uFFFDx"}, Pos{0, 2}},
        {"old five-byte form", "\xf8\x88\x80\x80\x80x", {"\uFFFDx"}, Pos{0, 2}},
        {"old six-byte form", "\xfc\x84\x80\x80\x80\x80x", {"\uFFFDx"}, Pos{0, 2}},
        {"FE and FF", "\xfe\xffx", {"\uFFFD\uFFFDx"}, Pos{0, 3}},
        {"the largest and the smallest valid ones stay", "\xf4\x8f\xbf\xbf\xc2\xa0x", {"\U0010FFFF\u00A0x"},
         Pos{0, 3}},
    });
}

TEST(Utf8, WideCharactersStayWhole) {
    checkAll({
        {"overwriting the right half blanks the left", "\xe4\xb8\xad\x1b[1;2Hx", {" x"}, Pos{0, 2}},
        {"overwriting the left half blanks the right", "\xe4\xb8\xad" "a\rx", {"x a"}, Pos{0, 1}},
        {"a wide character over two halves", "\xe4\xb8\xad\xe6\x96\x87\x1b[1;2H\xe6\x97\xa5", {" 日"}, Pos{0, 3}},
        {"erasing one half erases both", "\xe4\xb8\xad\xe6\x96\x87\x1b[1;2H\x1b[X", {"  文"}, Pos{0, 1}},
        {"EL from the right half", "\xe4\xb8\xad\xe6\x96\x87\x1b[1;4H\x1b[K", {"中"}, Pos{0, 3}},
        {"insert mode moves a wide character whole", "ab\r\x1b[4h\xe4\xb8\xad", {"中ab"}, Pos{0, 2}},
        {"ICH inside a wide character blanks it", "\xe4\xb8\xad" "a\x1b[1;2H\x1b[@", {"   a"}, Pos{0, 1}},
        {"ICH pushing a wide character off the line",
         std::string(18, 'x') + "\xe4\xb8\xad\r\x1b[@", {" " + std::string(18, 'x')}, Pos{0, 0}},
        {"DCH of the right half", "\xe4\xb8\xad" "ab\x1b[1;2H\x1b[P", {" ab"}, Pos{0, 1}},
        {"DCH of the left half", "\xe4\xb8\xad" "ab\r\x1b[P", {" ab"}, Pos{0, 0}},
        {"a double-width line cuts a wide character at its middle",
         std::string(9, 'x') + "\xe4\xb8\xad\x1b#6", {std::string(9, 'x')}, Pos{0, 9}},
    });
}

TEST(Utf8, ControlsRepliesAndAnswerback) {
    checkAll({
        {"8-bit C1 controls are not recognised", "a\x84" "b\x9b" "1m", {"a\uFFFDb\uFFFD1m"}},
        {"UTF-8-encoded C1 controls do nothing", "a\xc2\x84\xc2\x9b" "b", {"ab"}, Pos{0, 2}},
        {"7-bit forms still work", "A\x1b" "DB\x1b" "EC\x1b[1mD", {"A", " B", "CD"}, Pos{2, 2}, "", Row{2, "01"}},
        {"replies at VT200-8 come in 7 bits", "\x1b[c\x1b[6n", {}, std::nullopt, "\x1b[?62;1;2;6;8;9c\x1b[1;1R"},
        {.name = "answerback characters in UTF-8, \\ooo as a byte",
         .input = "\x05",
         .screen = {},
         .host = "\xc3\xa9\x01\xe9",
         .settings = utf8([](Settings& s) { s.answerback = "\xe9^A\\351"; })},
        {"display controls show characters and C1", "\x1b[3h\xc3\xa9\xc2\x84\x80\x1b[3l", {"é\uE084\uFFFD␛[3l"}},
    });
}

TEST(Utf8, Printer) {
    const Settings transparent = utf8([](Settings& s) { s.printMode = PrintMode::Transparent; });
    checkAll({
        {.name = "print screen in UTF-8",
         .input = "\xc3\xa9\xe4\xb8\xad" "e\xcc\x81\x1b(0q\x1b(B\x1b[?1i",
         .screen = {"é中e\u0301─"},
         .printer = "\xc3\xa9\xe4\xb8\xad" "e\xcc\x81\xe2\x94\x80\r\n"},
        {.name = "transparent mode designates the special graphics",
         .input = "\xc3\xa9\x1b(0q\x1b(B\x1b[?1i",
         .screen = {"é─"},
         .settings = transparent,
         .printer = "\xc3\xa9\x1b(0q\x1b(B\r\n"},
        {.name = "only the 7-bit CSI 4 i ends the controller",
         .input = "\x1b[5i\xe2\x9b\x94\x9b" "4i\x1b[4ix",
         .screen = {"x"},
         .printer = "\xe2\x9b\x94\x9b" "4i"},
    });
}

TEST(Utf8, CellsOfWideAndCombiningCharacters) {
    Terminal term(utf8());
    term.write("\xe6\x97\xa5" "e\xcc\x81");
    const LineView line = term.screen().line(0);
    EXPECT_EQ(line[0].ch, U'日');
    EXPECT_EQ(line[0].width, CellWidth::Wide);
    EXPECT_EQ(line[1].width, CellWidth::WideTail);
    EXPECT_EQ(line[2].ch, U'e');
    EXPECT_EQ(line.marks(2), U"\u0301");
    EXPECT_TRUE(line.marks(0).empty());
}

TEST(Utf8, MarksOfOverwrittenCellsDoNotPileUp) {
    Terminal term(utf8());
    for (int i = 0; i < 500; ++i) term.write("\ra\xcc\x81");
    EXPECT_EQ(term.screen().text(0), "a\u0301");
    for (int i = 0; i < 20; ++i) term.write("a\xcc\x81\xcc\x82\xcc\x83\xcc\x84\xcc\x85\xcc\x86\xcc\x87\xcc\x88\xcc\x89");
    EXPECT_EQ(term.screen().line(1).marks(0).size(), Screen::kMaxMarks);
}

TEST(Utf8, KeysSendUtf8) {
    Recorder rec;
    Terminal term(utf8(), &rec);
    EXPECT_TRUE(term.typeText(U"aé✓😀\u0085"));
    EXPECT_EQ(visible(rec.host), visible("a\xc3\xa9\xe2\x9c\x93\xf0\x9f\x98\x80"));
    rec.host.clear();
    term.keyPress(Key::Up);
    EXPECT_EQ(visible(rec.host), visible("\x1b[A")) << "8-bit controls would be malformed UTF-8";
}

TEST(Utf8, TheEncodingChangesWithTheSettings) {
    Terminal term(smallScreen());
    term.write("\xe9");
    Settings s = smallScreen();
    s.encoding = Encoding::Utf8;
    term.setSettings(s);
    term.write("\xc3\xa9\x84");
    s.encoding = Encoding::Dec;
    term.setSettings(s);
    term.write("\xe9");
    EXPECT_EQ(term.screen().text(0), "éé\uFFFDé");
}

}  // namespace
}  // namespace tidewire::vt::test
