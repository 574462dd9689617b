// The screen cells' byte form and the frames made of them, as tables: what goes in, the JSON
// that comes out; damaged byte forms refused.
#include "server/web/webframe.h"

#include <gtest/gtest.h>

namespace {

using tidewire::host::ScreenCellWidth;
using tidewire::host::ScreenCells;
using tidewire::host::ScreenLine;
using tidewire::host::ScreenLineKind;

// A screen of `cols` columns whose rows hold `texts` (ASCII), every cell plain.
ScreenCells screenOf(int cols, const std::vector<std::string>& texts)
{
    ScreenCells screen;
    screen.cols = cols;
    for (const std::string& text : texts) {
        ScreenLine line;
        line.cells.resize(static_cast<std::size_t>(cols));
        for (std::size_t i = 0; i < text.size() && i < line.cells.size(); ++i)
            line.cells[i].ch = static_cast<unsigned char>(text[i]);
        screen.lines.push_back(line);
    }
    return screen;
}

const std::string kHead = "\"cursor\":[0,0,true],\"reverse\":false,\"colors\":[\"#ffffff\",\"#000000\",\"#ffffff\"]";

TEST(ScreenCellsBytes, RoundTripKeepsEveryField)
{
    ScreenCells screen = screenOf(3, {"ab", "c"});
    screen.lines[0].cells[1] = {U'\u2500', 1 | 8, ScreenCellWidth::Narrow, {}};
    screen.lines[1].cells[2] = {U'\U0001F600', 2, ScreenCellWidth::Narrow, {}};
    screen.lines[1].kind = ScreenLineKind::DoubleBottom;
    screen.lines[0].cells[0] = {U'\u4e2d', 0, ScreenCellWidth::Wide, {}};
    screen.lines[0].cells[1].width = ScreenCellWidth::WideTail;
    screen.lines[0].cells[2] = {U'e', 0, ScreenCellWidth::Narrow, U"\u0301\u0323"};
    screen.cursorRow = 1;
    screen.cursorCol = 2;
    screen.cursorVisible = false;
    screen.reverseScreen = true;
    screen.bold = {1, 2, 3};
    const auto decoded = tidewire::host::decodeScreenCells(tidewire::host::encodeScreenCells(screen));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(screen, *decoded);
}

TEST(ScreenCellsBytes, DamagedFormsAreRefused)
{
    const std::string good = tidewire::host::encodeScreenCells(screenOf(2, {"ab"}));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short", good.substr(0, good.size() - 1)},
        {"trailing", good + "x"},
        {"no columns", std::string("\0\0", 2) + good.substr(2)},
        {"cursor off the screen", good.substr(0, 6) + std::string("\x05\0", 2) + good.substr(8)},
        {"line kind 4", good.substr(0, 18) + "\x04" + good.substr(19)},
        {"code point past Unicode", good.substr(0, 19) + std::string("\0\0\x11\0", 4) + good.substr(23)},
        {"width 3", good.substr(0, 24) + "\x03" + good.substr(25)},
        {"a mark missing", good.substr(0, 24) + "\x04" + good.substr(25)},
        {"a mark past Unicode", good.substr(0, 24) + "\x04" + std::string("\0\0\x11\0", 4) + good.substr(25)},
    };
    EXPECT_TRUE(tidewire::host::decodeScreenCells(good.substr(0, 24) + "\x04" + std::string("\x01\x03\0\0", 4) + good.substr(25)))
        << "one mark";
    EXPECT_TRUE(tidewire::host::decodeScreenCells(good));
    for (const Case& c : cases)
        EXPECT_FALSE(tidewire::host::decodeScreenCells(c.bytes)) << c.name;
}

TEST(WebFrame, FullFrameCarriesEveryLineWithItsRuns)
{
    ScreenCells screen = screenOf(4, {"Hi\"\\", "x"});
    screen.lines[1].kind = ScreenLineKind::DoubleWidth;
    screen.lines[1].cells[0].attrs = 8;
    screen.lines[1].cells[1] = {U'\u00e9', 8, ScreenCellWidth::Narrow, {}};
    screen.lines[1].cells[3].ch = 0x1B;
    EXPECT_EQ("{\"type\":\"full\",\"cols\":4,\"rows\":2," + kHead + ",\"lines\":["
                  "{\"row\":0,\"kind\":0,\"text\":\"Hi\\\"\\\\\",\"runs\":[[4,0]]},"
                  "{\"row\":1,\"kind\":1,\"text\":\"x\u00e9 \\u001b\",\"runs\":[[2,8],[2,0]]}]}",
              encodeFullFrame(screen));
}

TEST(WebFrame, WideCharactersAndCombiningMarksAreNamedByColumn)
{
    ScreenCells screen = screenOf(5, {"a  bc"});
    auto& cells = screen.lines[0].cells;
    cells[1] = {U'\U0001F600', 0, ScreenCellWidth::Wide, {}};
    cells[2].width = ScreenCellWidth::WideTail;
    cells[3].marks = U"\u0301";
    cells[4].marks = U"\u0308\u0323";
    EXPECT_EQ("{\"type\":\"full\",\"cols\":5,\"rows\":1," + kHead + ",\"lines\":["
                  "{\"row\":0,\"kind\":0,\"text\":\"a\U0001F600 bc\",\"runs\":[[5,0]],\"wide\":[1],"
                  "\"marks\":[[3,\"\u0301\"],[4,\"\u0308\u0323\"]]}]}",
              encodeFullFrame(screen));
}

TEST(WebFrame, ChangesAsTheirTable)
{
    const ScreenCells before = screenOf(3, {"abc", "def", "ghi"});
    ScreenCells secondRow = before;
    secondRow.lines[1].cells[0].ch = U'X';
    ScreenCells cursorMoved = before;
    cursorMoved.cursorRow = 2;
    ScreenCells surrogate = before;
    surrogate.lines[0].cells[0].ch = 0xD800;
    struct Case {
        const char* name;
        ScreenCells after;
        std::string frame;
    } cases[] = {
        {"nothing changed", before, ""},
        {"one row", secondRow,
         "{\"type\":\"diff\"," + kHead + ",\"lines\":[{\"row\":1,\"kind\":0,\"text\":\"Xef\",\"runs\":[[3,0]]}]}"},
        {"the cursor alone", cursorMoved,
         "{\"type\":\"diff\",\"cursor\":[2,0,true],\"reverse\":false,\"colors\":[\"#ffffff\",\"#000000\",\"#ffffff\"],"
         "\"lines\":[]}"},
        {"no UTF-8 form", surrogate,
         "{\"type\":\"diff\"," + kHead + ",\"lines\":[{\"row\":0,\"kind\":0,\"text\":\"\ufffdbc\",\"runs\":[[3,0]]}]}"},
        {"more columns", screenOf(5, {"abc", "def", "ghi"}), encodeFullFrame(screenOf(5, {"abc", "def", "ghi"}))},
        {"fewer rows", screenOf(3, {"abc"}), encodeFullFrame(screenOf(3, {"abc"}))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.frame, encodeFrameChange(before, c.after)) << c.name;
}

}  // namespace
