// Paints one screen line into a row of character cells: colours by attribute, bold colour,
// underline, blink phase, invisible text, double width and height, DEC line-drawing characters
// drawn as lines (so they join across cells at any font size), control pictures as mnemonics,
// wide characters across their two cells and combining marks over their character.
// Each cell's drawing stays inside the cell, so a line is painted in passes: backgrounds in runs
// of one colour, then glyphs in runs of one colour (those the glyph cache vouches for; the rest
// one by one, clipped to their cell), then underlines.
#pragma once

#include "components/vt220/emulator/screen.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRawFont>

#include <string>
#include <string_view>
#include <unordered_map>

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

// The glyphs of a font that may be drawn in runs: a character qualifies when its glyph is in the
// font's own face and drawing it unclipped at a cell's baseline gives exactly the pixels of the
// clipped single drawing (its ink stays inside the cell). Tested once per character.
class GlyphCache {
public:
    // Forgets everything when the font, the cell or the device's pixel ratio differs from the
    // last call.
    void use(const QFont& font, const CellMetrics& metrics, qreal pixelRatio);
    // The glyph to draw in a run, or 0 when the character is drawn on its own.
    quint32 runGlyph(char32_t ch);
    const QRawFont& rawFont() const { return m_raw; }

private:
    quint32 test(char32_t ch);

    QFont m_font;
    CellMetrics m_metrics;
    qreal m_pixelRatio = 1;
    QRawFont m_raw;
    std::unordered_map<char32_t, quint32> m_glyphs;
};

class CellPainter {
public:
    CellPainter(QPainter& painter, const QFont& font, const CellMetrics& metrics, const Palette& palette,
                GlyphCache& glyphs)
        : m_painter(painter), m_font(font), m_metrics(metrics), m_palette(palette), m_glyphs(glyphs)
    {
        m_glyphs.use(font, metrics, painter.device() ? painter.device()->devicePixelRatio() : 1.0);
    }

    // Paints `line` at pixel row y. cursorCol >= 0 draws the cursor there. blinkOn false hides
    // blinking text. Returns true when the line holds blinking text.
    bool paintLine(const vt::LineView& line, int y, int cursorCol, bool blinkOn);

    // True for the code points drawn as lines rather than glyphs.
    static bool isLineDrawing(char32_t ch);

    // The clipped single drawing of one character (also the test's reference), or of a character
    // with its combining marks.
    static void paintGlyph(QPainter& painter, const QFont& font, const CellMetrics& metrics, char32_t ch,
                           QRect rect, vt::LineAttr attr, int y, const QColor& color)
    {
        paintGlyph(painter, font, metrics, std::u32string_view(&ch, 1), rect, attr, y, color);
    }
    static void paintGlyph(QPainter& painter, const QFont& font, const CellMetrics& metrics,
                           std::u32string_view text, QRect rect, vt::LineAttr attr, int y, const QColor& color);

private:
    void paintLineDrawing(char32_t ch, QRect rect, const QColor& color);

    QPainter& m_painter;
    const QFont& m_font;
    const CellMetrics& m_metrics;
    const Palette& m_palette;
    GlyphCache& m_glyphs;
};

}  // namespace tidewire::vt220
