// Paints one screen line into a row of character cells: colours by attribute, bold colour,
// underline, blink phase, invisible text, double width and height, DEC line-drawing characters
// drawn as lines (so they join across cells at any font size), control pictures as mnemonics.
#pragma once

#include "components/vt220/emulator/screen.h"

#include <QColor>
#include <QFont>
#include <QPainter>

namespace tidewire::vt220 {

struct Palette {
    QColor fore;
    QColor back;
    QColor bold;
    bool reverseScreen = false;  // DECSCNM or the configured inverse video
};

struct CellMetrics {
    int width = 8;
    int height = 16;
    int ascent = 12;
};

class CellPainter {
public:
    CellPainter(QPainter& painter, const QFont& font, const CellMetrics& metrics, const Palette& palette)
        : m_painter(painter), m_font(font), m_metrics(metrics), m_palette(palette) {}

    // Paints `line` at pixel row y. cursorCol >= 0 draws the cursor there. blinkOn false hides
    // blinking text. Returns true when the line holds blinking text.
    bool paintLine(const vt::LineView& line, int y, int cursorCol, bool blinkOn);

    // True for the code points drawn as lines rather than glyphs.
    static bool isLineDrawing(char32_t ch);

private:
    void paintCell(const vt::Cell& cell, QRect rect, bool cursor, bool blinkOn, vt::LineAttr attr, int y);
    void paintLineDrawing(char32_t ch, QRect rect, const QColor& color);
    void paintGlyph(char32_t ch, QRect rect, vt::LineAttr attr, int y, const QColor& color);

    QPainter& m_painter;
    const QFont& m_font;
    const CellMetrics& m_metrics;
    const Palette& m_palette;
};

}  // namespace tidewire::vt220
