// Cell painting. Line-drawing characters are strokes from the cell's centre to its edges, so
// adjacent cells join without gaps whatever the font.
#include "components/vt220/cellpainter.h"

#include <QGlyphRun>
#include <QImage>
#include <QPolygon>
#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace tidewire::vt220 {

namespace {

// Which arms of a box-drawing character reach the cell edges: left, right, up, down.
struct Arms {
    bool left, right, up, down;
};

bool armsOf(char32_t ch, Arms& arms)
{
    switch (ch) {
    case U'\u2500': arms = {true, true, false, false}; return true;
    case U'\u2502': arms = {false, false, true, true}; return true;
    case U'\u250C': arms = {false, true, false, true}; return true;
    case U'\u2510': arms = {true, false, false, true}; return true;
    case U'\u2514': arms = {false, true, true, false}; return true;
    case U'\u2518': arms = {true, false, true, false}; return true;
    case U'\u251C': arms = {false, true, true, true}; return true;
    case U'\u2524': arms = {true, false, true, true}; return true;
    case U'\u252C': arms = {true, true, false, true}; return true;
    case U'\u2534': arms = {true, true, true, false}; return true;
    case U'\u253C': arms = {true, true, true, true}; return true;
    default: return false;
    }
}

// Scan lines 1, 3, 7 and 9 of the VT220's ten-line cell (line 5 is the horizontal line).
int scanLineNumber(char32_t ch)
{
    switch (ch) {
    case U'\u23BA': return 1;
    case U'\u23BB': return 3;
    case U'\u23BC': return 7;
    case U'\u23BD': return 9;
    default: return 0;
    }
}

}  // namespace

bool CellPainter::isLineDrawing(char32_t ch)
{
    Arms arms {};
    return armsOf(ch, arms) || scanLineNumber(ch) != 0 || ch == U'\u25C6' || ch == U'\u2592';
}

bool CellPainter::paintLine(const vt::LineView& line, int y, int cursorCol, bool blinkOn)
{
    const bool doubled = line.attr != vt::LineAttr::Single;
    const int cellWidth = m_metrics.width * (doubled ? 2 : 1);
    const int shown = doubled ? line.cols / 2 : line.cols;
    auto cellRect = [&](int col, int cells = 1) {
        return QRect(col * cellWidth, y, cells * cellWidth, m_metrics.height);
    };

    // Every cell's colours first: cursor and reverse video swap them.
    std::array<QColor, vt::Screen::kMaxCols> fore, back;
    bool hasBlink = false;
    for (int col = 0; col < shown; ++col) {
        const std::uint8_t attrs = line[col].attrs;
        hasBlink = hasBlink || (attrs & vt::AttrBlink);
        fore[col] = (attrs & vt::AttrBold) ? m_palette.bold : m_palette.fore;
        back[col] = m_palette.back;
        const bool reversed = ((attrs & vt::AttrReverse) != 0) != m_palette.reverseScreen;
        if (reversed != (col == cursorCol))
            std::swap(fore[col], back[col]);
    }
    auto hidden = [&](const vt::Cell& cell) {
        return (cell.attrs & vt::AttrInvisible) || ((cell.attrs & vt::AttrBlink) && !blinkOn);
    };

    for (int col = 0; col < shown;) {
        int end = col + 1;
        while (end < shown && back[end] == back[col])
            ++end;
        m_painter.fillRect(cellRect(col, end - col), back[col]);
        col = end;
    }

    QVarLengthArray<quint32, vt::Screen::kMaxCols> glyphs;
    QVarLengthArray<QPointF, vt::Screen::kMaxCols> positions;
    QColor runColor;
    auto drawRun = [&] {
        if (glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_glyphs.rawFont());
        run.setRawData(glyphs.constData(), positions.constData(), int(glyphs.size()));
        m_painter.setPen(runColor);
        m_painter.drawGlyphRun(QPointF(), run);
        glyphs.clear();
        positions.clear();
    };
    for (int col = 0; col < shown; ++col) {
        const vt::Cell& cell = line[col];
        if (hidden(cell) || (cell.ch == U' ' && !cell.marks) || cell.width == vt::CellWidth::WideTail)
            continue;
        // A wide character spans its two cells, a combining mark goes over its character: drawn
        // on their own, clipped to what they cover.
        if (cell.width == vt::CellWidth::Wide || cell.marks) {
            const bool wide = cell.width == vt::CellWidth::Wide && col + 1 < shown;
            std::u32string text(1, cell.ch);
            text += line.marks(col);
            paintGlyph(m_painter, m_font, m_metrics, text, cellRect(col, wide ? 2 : 1), line.attr, y, fore[col]);
            continue;
        }
        if (isLineDrawing(cell.ch)) {
            paintLineDrawing(cell.ch, cellRect(col), fore[col]);
            continue;
        }
        const quint32 glyph = doubled ? 0 : m_glyphs.runGlyph(cell.ch);
        if (glyph == 0) {
            paintGlyph(m_painter, m_font, m_metrics, cell.ch, cellRect(col), line.attr, y, fore[col]);
            continue;
        }
        if (fore[col] != runColor)
            drawRun();
        runColor = fore[col];
        glyphs.append(glyph);
        positions.append(QPointF(col * cellWidth, y + m_metrics.ascent));
    }
    drawRun();

    // Underlines last: in its cell an underline goes over the glyph.
    for (int col = 0; col < shown; ++col) {
        const vt::Cell& cell = line[col];
        if (!(cell.attrs & vt::AttrUnderline) || hidden(cell) || line.attr == vt::LineAttr::DoubleTop)
            continue;
        const QRect rect = cellRect(col);
        const int underlineY = std::min(rect.bottom(), rect.top() + m_metrics.ascent + 1);
        m_painter.fillRect(QRect(rect.left(), underlineY, rect.width(), 1), fore[col]);
    }
    return hasBlink;
}

void CellPainter::paintLineDrawing(char32_t ch, QRect rect, const QColor& color)
{
    const int thickness = std::max(1, rect.height() / 16);
    const int cx = rect.left() + rect.width() / 2;
    const int cy = rect.top() + rect.height() / 2;
    Arms arms {};
    if (armsOf(ch, arms)) {
        if (arms.left)
            m_painter.fillRect(QRect(rect.left(), cy, cx - rect.left() + thickness, thickness), color);
        if (arms.right)
            m_painter.fillRect(QRect(cx, cy, rect.right() - cx + 1, thickness), color);
        if (arms.up)
            m_painter.fillRect(QRect(cx, rect.top(), thickness, cy - rect.top() + thickness), color);
        if (arms.down)
            m_painter.fillRect(QRect(cx, cy, thickness, rect.bottom() - cy + 1), color);
        return;
    }
    if (int scan = scanLineNumber(ch)) {
        int lineY = rect.top() + (rect.height() * (2 * scan - 1)) / 20;
        m_painter.fillRect(QRect(rect.left(), lineY, rect.width(), thickness), color);
        return;
    }
    if (ch == U'\u2592') {
        m_painter.fillRect(rect, QBrush(color, Qt::Dense4Pattern));
        return;
    }
    // U+25C6, the diamond.
    const int rx = rect.width() / 2 - 1;
    const int ry = rect.height() / 3;
    QPolygon diamond({QPoint(cx, cy - ry), QPoint(cx + rx, cy), QPoint(cx, cy + ry), QPoint(cx - rx, cy)});
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    m_painter.drawPolygon(diamond);
    m_painter.restore();
}

void CellPainter::paintGlyph(QPainter& painter, const QFont& font, const CellMetrics& metrics,
                             std::u32string_view chars, QRect rect, vt::LineAttr attr, int y, const QColor& color)
{
    std::string mnemonic = chars.size() == 1 ? vt::controlMnemonic(chars[0]) : std::string();
    painter.save();
    painter.setClipRect(rect);
    painter.setPen(color);
    if (!mnemonic.empty()) {
        QFont small = font;
        small.setPixelSize(std::max(5, rect.height() / 3));
        painter.setFont(small);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWrapAnywhere, QString::fromStdString(mnemonic));
        painter.restore();
        return;
    }
    painter.setFont(font);
    QString text = QString::fromUcs4(chars.data(), qsizetype(chars.size()));
    switch (attr) {
    case vt::LineAttr::Single:
        painter.drawText(QPoint(rect.left(), y + metrics.ascent), text);
        break;
    case vt::LineAttr::DoubleWidth:
        painter.translate(rect.left(), y);
        painter.scale(2, 1);
        painter.drawText(QPoint(0, metrics.ascent), text);
        break;
    case vt::LineAttr::DoubleTop:
    case vt::LineAttr::DoubleBottom:
        painter.translate(rect.left(), attr == vt::LineAttr::DoubleTop ? y : y - metrics.height);
        painter.scale(2, 2);
        painter.drawText(QPoint(0, metrics.ascent), text);
        break;
    }
    painter.restore();
}

void GlyphCache::use(const QFont& font, const CellMetrics& metrics, qreal pixelRatio)
{
    if (!m_raw.isValid() || font != m_font || metrics.width != m_metrics.width ||
        metrics.height != m_metrics.height || metrics.ascent != m_metrics.ascent ||
        pixelRatio != m_pixelRatio) {
        m_font = font;
        m_metrics = metrics;
        m_pixelRatio = pixelRatio;
        m_raw = QRawFont::fromFont(font);
        m_glyphs.clear();
    }
}

quint32 GlyphCache::runGlyph(char32_t ch)
{
    auto known = m_glyphs.find(ch);
    if (known == m_glyphs.end())
        known = m_glyphs.emplace(ch, test(ch)).first;
    return known->second;
}

// Draws the character both ways, white on black, in a cell with room around it, at the device's
// pixel ratio, and compares.
quint32 GlyphCache::test(char32_t ch)
{
    if (!m_raw.isValid() || ch > 0xFFFF || QChar::isSurrogate(ch) || !vt::controlMnemonic(ch).empty())
        return 0;
    const QChar character {char16_t(ch)};
    quint32 glyph = 0;
    int count = 1;
    if (!m_raw.glyphIndexesForChars(&character, 1, &glyph, &count) || count != 1 || glyph == 0)
        return 0;
    const int w = m_metrics.width, h = m_metrics.height;
    const QRect cell(w, h, w, h);
    QImage single(QSize(3 * w, 3 * h) * m_pixelRatio, QImage::Format_RGB32);
    single.setDevicePixelRatio(m_pixelRatio);
    single.fill(Qt::black);
    QImage inRun = single;
    {
        QPainter painter(&single);
        CellPainter::paintGlyph(painter, m_font, m_metrics, ch, cell, vt::LineAttr::Single, cell.top(),
                                Qt::white);
    }
    {
        QPainter painter(&inRun);
        const QPointF position(cell.left(), cell.top() + m_metrics.ascent);
        QGlyphRun run;
        run.setRawFont(m_raw);
        run.setRawData(&glyph, &position, 1);
        painter.setPen(Qt::white);
        painter.drawGlyphRun(QPointF(), run);
    }
    return single == inRun ? glyph : 0;
}

}  // namespace tidewire::vt220
