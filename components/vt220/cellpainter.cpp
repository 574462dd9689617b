// Cell painting. Line-drawing characters are strokes from the cell's centre to its edges, so
// adjacent cells join without gaps whatever the font.
#include "components/vt220/cellpainter.h"

#include <QPolygon>
#include <algorithm>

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
    bool hasBlink = false;
    for (int col = 0; col < shown; ++col) {
        const vt::Cell& cell = line[col];
        hasBlink = hasBlink || (cell.attrs & vt::AttrBlink);
        QRect rect(col * cellWidth, y, cellWidth, m_metrics.height);
        paintCell(cell, rect, col == cursorCol, blinkOn, line.attr, y);
    }
    return hasBlink;
}

void CellPainter::paintCell(const vt::Cell& cell, QRect rect, bool cursor, bool blinkOn,
                            vt::LineAttr attr, int y)
{
    QColor fore = (cell.attrs & vt::AttrBold) ? m_palette.bold : m_palette.fore;
    QColor back = m_palette.back;
    bool reversed = ((cell.attrs & vt::AttrReverse) != 0) != m_palette.reverseScreen;
    if (reversed != cursor)
        std::swap(fore, back);
    m_painter.fillRect(rect, back);
    bool hidden = (cell.attrs & vt::AttrInvisible) || ((cell.attrs & vt::AttrBlink) && !blinkOn);
    if (hidden)
        return;
    if (isLineDrawing(cell.ch))
        paintLineDrawing(cell.ch, rect, fore);
    else if (cell.ch != U' ')
        paintGlyph(cell.ch, rect, attr, y, fore);
    if (cell.attrs & vt::AttrUnderline) {
        int underlineY = attr == vt::LineAttr::DoubleTop ? -1
                         : std::min(rect.bottom(), rect.top() + m_metrics.ascent + 1);
        if (underlineY >= 0)
            m_painter.fillRect(QRect(rect.left(), underlineY, rect.width(), 1), fore);
    }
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

void CellPainter::paintGlyph(char32_t ch, QRect rect, vt::LineAttr attr, int y, const QColor& color)
{
    std::string mnemonic = vt::controlMnemonic(ch);
    m_painter.save();
    m_painter.setClipRect(rect);
    m_painter.setPen(color);
    if (!mnemonic.empty()) {
        QFont small = m_font;
        small.setPixelSize(std::max(5, rect.height() / 3));
        m_painter.setFont(small);
        m_painter.drawText(rect, Qt::AlignCenter | Qt::TextWrapAnywhere, QString::fromStdString(mnemonic));
        m_painter.restore();
        return;
    }
    m_painter.setFont(m_font);
    QString text = QString::fromUcs4(&ch, 1);
    switch (attr) {
    case vt::LineAttr::Single:
        m_painter.drawText(QPoint(rect.left(), y + m_metrics.ascent), text);
        break;
    case vt::LineAttr::DoubleWidth:
        m_painter.translate(rect.left(), y);
        m_painter.scale(2, 1);
        m_painter.drawText(QPoint(0, m_metrics.ascent), text);
        break;
    case vt::LineAttr::DoubleTop:
    case vt::LineAttr::DoubleBottom:
        m_painter.translate(rect.left(), attr == vt::LineAttr::DoubleTop ? y : y - m_metrics.height);
        m_painter.scale(2, 2);
        m_painter.drawText(QPoint(0, m_metrics.ascent), text);
        break;
    }
    m_painter.restore();
}

}  // namespace tidewire::vt220
