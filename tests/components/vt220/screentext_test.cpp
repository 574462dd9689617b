// The screen as text: rows without trailing blanks, offsets to cells and back (clamped), and the
// selected text in reading order whichever way it was dragged, history rows included.
#include "components/vt220/screentext.h"

#include "components/vt220/emulator/terminal.h"

#include <gtest/gtest.h>

namespace {

using namespace tidewire::vt220;
namespace vt = tidewire::vt;

vt::Settings small()
{
    vt::Settings settings;
    settings.cols = 10;
    settings.rows = 3;
    settings.scrollback = 5;
    return settings;
}

TEST(ScreenText, RowsOffsetsAndCellsAgree)
{
    vt::Terminal terminal(small());
    terminal.write("ab  \r\n\r\nxyz");
    const vt::Screen& screen = terminal.screen();
    EXPECT_EQ(screenText(screen), QStringLiteral("ab\n\nxyz"));
    struct OffsetCase {
        int row, col;
        int offset;
        QPoint cell;  // where the offset leads back to
    };
    const OffsetCase cases[] = {
        {0, 0, 0, {0, 0}},   {0, 2, 2, {2, 0}},  {0, 9, 2, {2, 0}},  // past the text: its end
        {1, 5, 3, {0, 1}},   {2, 1, 5, {1, 2}},  {2, 3, 7, {3, 2}},
        {-4, 0, 0, {0, 0}},  {9, 9, 7, {3, 2}},                        // rows clamped
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        EXPECT_EQ(offsetOfCell(screen, c.row, c.col), c.offset);
        EXPECT_EQ(cellOfOffset(screen, c.offset), c.cell);
    }
    EXPECT_EQ(cellOfOffset(screen, 99), QPoint(3, 2));  // beyond the text: the last row's end
}

TEST(ScreenText, TheSelectionReadsInOrderWhicheverWayItWasDragged)
{
    vt::Terminal terminal(small());
    terminal.write("old line\r\none\r\ntwo two\r\nthree");  // "old line" goes to the history
    const vt::Screen& screen = terminal.screen();
    ASSERT_EQ(screen.historySize(), 1);
    struct SelectionCase {
        const char* name;
        CellPos from, to;
        QString text;
    };
    const SelectionCase cases[] = {
        {"within a row", {1, 1}, {1, 5}, QStringLiteral("wo tw")},
        {"dragged backwards", {1, 5}, {1, 1}, QStringLiteral("wo tw")},
        {"across rows, trailing blanks cut", {0, 1}, {1, 2}, QStringLiteral("ne\ntwo")},
        {"from the history", {-1, 4}, {0, 1}, QStringLiteral("line\non")},
        {"a click selects nothing", {1, 1}, {1, 1}, QString()},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Selection selection;
        selection.start(c.from);
        selection.extend(c.to);
        EXPECT_EQ(selection.empty(), c.text.isEmpty());
        EXPECT_EQ(selectedText(screen, selection), c.text);
    }
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(selectedText(screen, Selection()), QString());
}

// In utf-8 a wide character is in the text once, a combining mark after its letter, and a
// character beyond the BMP takes two UTF-16 units: offsets follow the text, not the columns.
TEST(ScreenText, WideAndCombiningCharactersAreTextOnce)
{
    vt::Settings settings = small();
    settings.encoding = vt::Encoding::Utf8;
    vt::Terminal terminal(settings);
    terminal.write("\xe6\x97\xa5" "e\xcc\x81\xf0\x9f\x98\x80x");
    const vt::Screen& screen = terminal.screen();
    const QString row = QStringLiteral("\u65E5e\u0301") + QString::fromUcs4(U"\U0001F600", 1) + QStringLiteral("x");
    EXPECT_EQ(screenText(screen), row + QStringLiteral("\n\n"));
    struct OffsetCase {
        int col;
        int offset;
        int backToCol;
    };
    const OffsetCase cases[] = {
        {0, 0, 0}, {1, 1, 2}, {2, 1, 2}, {3, 3, 3}, {4, 5, 5}, {5, 5, 5}, {6, 6, 6}, {9, 6, 6},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.col);
        EXPECT_EQ(offsetOfCell(screen, 0, c.col), c.offset);
        EXPECT_EQ(cellOfOffset(screen, c.offset), QPoint(c.backToCol, 0));
    }
    EXPECT_EQ(cellOfOffset(screen, 2), QPoint(2, 0)) << "inside the accented letter";
    EXPECT_EQ(cellOfOffset(screen, 4), QPoint(3, 0)) << "inside the emoji";
    Selection selection;
    selection.start({0, 1});
    selection.extend({0, 4});
    EXPECT_EQ(selectedText(screen, selection), QStringLiteral("e\u0301") + QString::fromUcs4(U"\U0001F600", 1));
}

}  // namespace
