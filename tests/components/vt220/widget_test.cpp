// The terminal widget painting a known screen offscreen: background, text, reverse video, DEC
// line drawing as strokes, double width, inverse video, and one repaint per frame of damage.
#include "components/vt220/vtfonts.h"
#include "components/vt220/vtwidget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using namespace tidewire::vt220;
namespace vt = tidewire::vt;

const QColor kFore(255, 255, 255);
const QColor kBack(0, 0, 255);

struct Painted {
    QImage image;
    CellMetrics cell;
    QRect rect(int row, int col, int widthCells = 1) const
    {
        return QRect(col * cell.width, row * cell.height, cell.width * widthCells, cell.height);
    }
    // Pixels that are not the background: the ink of anti-aliased glyphs too.
    int ink(QRect area) const { return area.width() * area.height() - count(area, kBack); }
    int count(QRect area, const QColor& color) const
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixelColor(x, y) == color;
        return n;
    }
};

Appearance testLook(bool inverse = false)
{
    Appearance look;
    look.fore = kFore;
    look.back = kBack;
    look.bold = QColor(255, 255, 0);
    look.inverse = inverse;
    look.font = terminalFont(FontFace::DEC, FontSize::MEDIUM, std::nullopt);
    look.scrollBars = false;
    return look;
}

Painted paint(vt::Terminal& terminal, bool inverse = false)
{
    TerminalFeed feed(terminal);
    VtWidget widget(feed);
    widget.setAppearance(testLook(inverse));
    widget.resize(widget.sizeHint());
    return Painted {widget.grab().toImage(), widget.metrics()};
}

TEST(TerminalWidget, PaintsAKnownScreen)
{
    vt::Terminal terminal;
    terminal.write("A\x1b[7mC\x1b[m\r\n\x1b(0lqk\x1b(B\x1b[?25l");
    Painted p = paint(terminal);
    ASSERT_FALSE(p.image.isNull());
    // Blank cells are the background colour only.
    QRect blank = p.rect(10, 40);
    EXPECT_EQ(p.count(blank, kBack), blank.width() * blank.height());
    // A glyph puts foreground pixels into its cell; a reversed cell is mostly foreground.
    EXPECT_GT(p.count(p.rect(0, 0), kFore), 3);
    EXPECT_GT(p.count(p.rect(0, 1), kFore), p.rect(0, 1).width() * p.rect(0, 1).height() / 2);
    // DEC 'q' is a horizontal stroke across the whole cell at its middle, nothing at the top.
    QRect line = p.rect(1, 1);
    int middle = line.top() + line.height() / 2;
    EXPECT_EQ(p.count(QRect(line.left(), middle, line.width(), 1), kFore), line.width());
    EXPECT_EQ(p.count(QRect(line.left(), line.top(), line.width(), 1), kFore), 0);
    // DEC 'l' (upper left corner) reaches the cell's bottom edge but not its top or left edge.
    QRect corner = p.rect(1, 0);
    int centre = corner.left() + corner.width() / 2;
    EXPECT_EQ(p.image.pixelColor(centre, corner.bottom()), kFore);
    EXPECT_EQ(p.image.pixelColor(centre, corner.top()), kBack);
    EXPECT_EQ(p.image.pixelColor(corner.left(), middle), kBack);
    // The strokes of 'l', 'q' and 'k' join into one line from cell 0's centre to cell 2's.
    EXPECT_EQ(p.count(QRect(centre, middle, 2 * corner.width(), 1), kFore), 2 * corner.width());
}

TEST(TerminalWidget, DoubleWidthLinesUseTwoCellsPerCharacter)
{
    vt::Terminal terminal;
    terminal.write("\x1b#6\x1b(0qq\x1b(B\x1b[?25l");
    Painted p = paint(terminal);
    // Two line characters on a double-width line cover four cells of the row.
    QRect row = p.rect(0, 0, 4);
    int middle = row.top() + row.height() / 2;
    EXPECT_EQ(p.count(QRect(row.left(), middle, row.width(), 1), kFore), row.width());
    EXPECT_EQ(p.count(p.rect(0, 4), kFore), 0);
}

TEST(TerminalWidget, InverseVideoSwapsTheColours)
{
    vt::Terminal terminal;
    terminal.write("\x1b[?25l");
    Painted p = paint(terminal, true);
    QRect blank = p.rect(5, 5);
    EXPECT_EQ(p.count(blank, kFore), blank.width() * blank.height());
}

// In utf-8 a wide character is drawn across its two cells, and a combining mark over its letter.
TEST(TerminalWidget, WideCharactersSpanTwoCellsAndMarksGoOverTheirLetter)
{
    vt::Settings utf8;
    utf8.encoding = vt::Encoding::Utf8;
    vt::Terminal terminal(utf8);
    terminal.write("\xf0\x9f\x98\x80\r\n\xf0\x9f\x98\x80\x1b[2;2H\x1b[X\r\n" "e\r\n" "e\xcc\x81\x1b[?25l");
    Painted p = paint(terminal);
    // U+1F600 is wider than one cell: its right half shows in the second cell, until that is
    // erased (which erases the whole character).
    EXPECT_GT(p.ink(p.rect(0, 0)), 3);
    EXPECT_GT(p.ink(p.rect(0, 1)), 3);
    EXPECT_EQ(p.ink(p.rect(1, 0, 2)), 0);
    // The acute accent adds ink above the letter's own.
    const QRect plain = p.rect(2, 0), accented = p.rect(3, 0);
    EXPECT_GT(p.ink(accented), p.ink(plain));
    EXPECT_EQ(p.ink(p.rect(3, 1)), 0) << "the mark takes no cell of its own";
}

// Glyphs painted in runs give exactly the pixels of painting each cell alone, clipped to it:
// every printable ASCII and Latin-1 character, bold, underlined and reversed.
TEST(TerminalWidget, RunsOfGlyphsPaintWhatSingleCellsPaint)
{
    vt::Terminal terminal;
    std::string text;
    for (int c = 0x20; c < 0x7F; ++c)
        text += char(c);
    for (int c = 0xA0; c <= 0xFF; ++c)
        text += char(c);
    terminal.write(text + "\r\n\x1b[1m" + text + "\r\n\x1b[0;4m" + text + "\r\n\x1b[0;7m" + text +
                   "\r\n\x1b[1;4mW_m|j@g\x1b[m\x1b[?25l");
    const Painted p = paint(terminal);
    const QFont font = terminalFont(FontFace::DEC, FontSize::MEDIUM, std::nullopt);
    QImage expected(p.image.size(), p.image.format());
    expected.fill(kBack);
    QPainter painter(&expected);
    const vt::Screen& screen = terminal.screen();
    for (int row = 0; row < screen.rows(); ++row)
        for (int col = 0; col < screen.cols(); ++col) {
            const vt::Cell& cell = screen.cell(row, col);
            QColor fore = (cell.attrs & vt::AttrBold) ? QColor(255, 255, 0) : kFore, back = kBack;
            if (cell.attrs & vt::AttrReverse)
                std::swap(fore, back);
            const QRect rect = p.rect(row, col);
            painter.fillRect(rect, back);
            if (cell.ch != U' ')
                CellPainter::paintGlyph(painter, font, p.cell, cell.ch, rect, vt::LineAttr::Single, rect.top(), fore);
            if (cell.attrs & vt::AttrUnderline)
                painter.fillRect(QRect(rect.left(), std::min(rect.bottom(), rect.top() + p.cell.ascent + 1),
                                       rect.width(), 1), fore);
        }
    painter.end();
    EXPECT_TRUE(p.image == expected);
}

// A burst of writes marks damage many times; the widget turns it into one repaint per frame.
TEST(TerminalWidget, RepaintsDamageAtMostOncePerFrame)
{
    vt::Terminal terminal;
    TerminalFeed feed(terminal);
    struct CountingWidget : VtWidget {
        using VtWidget::VtWidget;
        int paints = 0;
        void paintEvent(QPaintEvent* event) override
        {
            ++paints;
            VtWidget::paintEvent(event);
        }
    } widget(feed);
    widget.resize(400, 300);
    widget.show();
    // Settled: no frame due and every requested repaint done.
    auto settle = [&] {
        const bool idle = QTest::qWaitFor([&] { return widget.paints > 0 && !widget.frameDue(); }, 5000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return idle;
    };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    ASSERT_TRUE(settle());
    widget.paints = 0;
    for (int i = 0; i < 500; ++i) {
        terminal.write("line of output\r\n");
        widget.screenChanged();
    }
    EXPECT_EQ(widget.paints, 0);  // nothing is painted while the writer runs
    EXPECT_TRUE(settle());
    EXPECT_EQ(widget.paints, 1);
}

// What the window really shows, without painting it again.
QImage windowImage(QWidget& widget)
{
    return QGuiApplication::primaryScreen()->grabWindow(widget.winId()).toImage();
}

// Settled: no frame or render due, and what they asked for painted.
bool settled(VtWidget& widget)
{
    const bool idle = QTest::qWaitFor([&] { return !widget.frameDue(); }, 5000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return idle;
}

// Shown with the test's look at its natural size, exposed and settled.
bool shown(VtWidget& widget)
{
    widget.setAppearance(testLook());
    widget.resize(widget.sizeHint());
    widget.show();
    return QTest::qWaitForWindowExposed(&widget) && settled(widget);
}

// Lines "line FIRST" .. "line LAST", the cursor hidden.
std::string lines(int first, int last)
{
    std::string text = "\x1b[?25l";
    for (int i = first; i <= last; ++i)
        text += "line " + std::to_string(i) + (i < last ? "\r\n" : "");
    return text;
}

void wheelUp(VtWidget& widget, int lines)
{
    QWheelEvent wheel(QPointF(10, 10), widget.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 40 * lines),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
}

// Frames are drawn on the renderer's thread: what the host wrote reaches the window through them.
TEST(TerminalWidget, FramesDrawnBesideTheGuiThreadShowWhatTheHostWrote)
{
    vt::Terminal terminal;
    TerminalFeed feed(terminal);
    VtWidget widget(feed);
    ASSERT_TRUE(shown(widget));
    const CellMetrics cell = widget.metrics();
    const QRect reversed(3 * cell.width, 2 * cell.height, cell.width, cell.height);
    auto foreground = [&] {
        const QImage image = widget.grab().toImage();
        int n = 0;
        for (int y = reversed.top(); y <= reversed.bottom(); ++y)
            for (int x = reversed.left(); x <= reversed.right(); ++x)
                n += image.pixelColor(x, y) == kFore;
        return n;
    };
    EXPECT_EQ(foreground(), 0);
    // Long enough for the parser thread; the frame after it is drawn by the renderer's.
    feed.write(std::string(2000, ' ') + "\x1b[?25l\x1b[3;4H\x1b[7m \x1b[m");
    feed.access();  // parsed before the frame is asked for
    widget.screenChanged();
    ASSERT_TRUE(widget.frameDue());
    ASSERT_TRUE(settled(widget));
    EXPECT_EQ(foreground(), reversed.width() * reversed.height());
}

// Scrolled back, the window shows the history, and stays on the same lines while new ones come:
// what it shows then equals a screen that holds just those lines.
TEST(TerminalWidget, ScrolledBackItShowsTheHistoryAndStaysThereWhileLinesCome)
{
    // Lines 0..39: the screen shows 16..39, the history holds 0..15.
    vt::Terminal terminal;
    TerminalFeed feed(terminal);
    feed.write(lines(0, 39));
    VtWidget widget(feed);
    ASSERT_TRUE(shown(widget));
    wheelUp(widget, 5);  // lines 11..34
    ASSERT_TRUE(settled(widget));

    vt::Terminal reference;
    reference.write(lines(11, 34));
    TerminalFeed referenceFeed(reference);
    VtWidget expected(referenceFeed);
    expected.setAppearance(testLook());
    expected.resize(widget.size());
    const QImage wanted = expected.grab().toImage();
    EXPECT_EQ(widget.grab().toImage(), wanted);

    // Three more lines scroll the screen, not the view.
    feed.write("\r\nline 40\r\nline 41\r\nline 42");
    feed.access();  // parsed before the frame is asked for
    widget.screenChanged();
    ASSERT_TRUE(settled(widget));
    EXPECT_EQ(widget.grab().toImage(), wanted);
}

// A key brings a scrolled-back view to the live screen, even when a small paint comes before the
// frame and draws the new view only in its own corner.
TEST(TerminalWidget, AKeyAfterScrollingBackShowsTheLiveScreenThoughAPaintCameFirst)
{
    vt::Terminal terminal;
    TerminalFeed feed(terminal);
    feed.write(lines(0, 59));
    VtWidget widget(feed);
    ASSERT_TRUE(shown(widget));
    const QImage live = windowImage(widget);
    wheelUp(widget, 10);
    ASSERT_TRUE(settled(widget));
    ASSERT_NE(windowImage(widget), live);

    QTest::keyClick(&widget, Qt::Key_Q);  // nothing echoes: the live screen stays as it was
    widget.repaint(QRect(0, 0, 8, 8));
    ASSERT_TRUE(settled(widget));
    EXPECT_EQ(windowImage(widget), live);
}

}  // namespace
