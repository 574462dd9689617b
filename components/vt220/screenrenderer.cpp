// The renderer's thread, the render itself and the painter's copy of the shown image.
#include "components/vt220/screenrenderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tidewire::vt220 {

bool RenderLook::operator==(const RenderLook& other) const
{
    return font == other.font && metrics.width == other.metrics.width && metrics.height == other.metrics.height
        && metrics.ascent == other.metrics.ascent && fore == other.fore && back == other.back && bold == other.bold
        && inverse == other.inverse && size == other.size && pixelRatio == other.pixelRatio
        && scrollBack == other.scrollBack && blinkOn == other.blinkOn;
}

ScreenRenderer::ScreenRenderer(TerminalFeed& feed, std::function<void(const RenderResult&)> rendered)
    : m_feed(feed), m_rendered(std::move(rendered))
{
}

ScreenRenderer::~ScreenRenderer()
{
    {
        std::lock_guard request(m_requestLock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ScreenRenderer::request(const RenderLook& look, bool everything)
{
    {
        std::lock_guard request(m_requestLock);
        m_requested = look;
        m_requestedEverything = m_requestedEverything || everything;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void ScreenRenderer::run()
{
    for (;;) {
        RenderLook look;
        bool everything = false;
        {
            std::unique_lock request(m_requestLock);
            m_wake.wait(request, [this] { return m_stop || m_requested; });
            if (m_stop)
                return;
            look = *std::exchange(m_requested, std::nullopt);
            everything = std::exchange(m_requestedEverything, false);
        }
        RenderResult result;
        {
            std::lock_guard rendering(m_renderLock);
            result = render(look, everything, m_threadGlyphs);
        }
        if (m_rendered)
            m_rendered(result);
    }
}

std::optional<RenderResult> ScreenRenderer::paint(QPainter& painter, const QRegion& region, const RenderLook& look)
{
    const auto copyShown = [&] {
        for (const QRect& rect : region)
            painter.drawImage(rect.topLeft(), m_shown,
                              QRectF(QPointF(rect.topLeft()) * look.pixelRatio, QSizeF(rect.size()) * look.pixelRatio));
    };
    {
        std::lock_guard shown(m_shownLock);
        if (m_shownLook && *m_shownLook == look) {
            copyShown();
            return std::nullopt;
        }
    }
    RenderResult made;
    {
        std::lock_guard rendering(m_renderLock);
        made = render(look, true, m_paintGlyphs);
    }
    std::lock_guard shown(m_shownLock);
    copyShown();
    return made;
}

// Copies the rows to draw out of the terminal (under the feed's lock, briefly) and clears the
// terminal's damage. Returns whether every row is drawn (asked for, or the screen's size, reverse
// video or scroll-back makes it so).
bool ScreenRenderer::copyChangedRows(const RenderLook& look, bool everything, RenderResult& result)
{
    const auto terminal = m_feed.current();
    const vt::Screen& screen = terminal->screen();
    const vt::Modes modes = terminal->modes();
    const vt::Cursor cursor = terminal->cursor();
    result.rows = screen.rows();
    result.historySize = screen.historySize();
    result.linesScrolledOff = screen.linesScrolledOff();
    const bool reverse = modes.reverseScreen != look.inverse;
    const bool cursorShown = cursor.visible && modes.cursorVisible;
    const bool cursorMoved = cursor.row != m_drawnCursor.row || cursor.col != m_drawnCursor.col
        || cursorShown != m_drawnCursorShown;
    const int scrollBack = std::clamp(look.scrollBack, 0, screen.historySize());
    everything = everything || reverse != m_drawnReverse || scrollBack > 0
        || static_cast<int>(m_rows.size()) != screen.rows();
    m_rows.resize(static_cast<std::size_t>(screen.rows()));
    m_dirty.clear();
    for (int shown = 0; shown < screen.rows(); ++shown) {
        const int row = shown - scrollBack;
        const bool changed = everything || !screen.rowDamage(row).empty()
            || (cursorMoved && (row == cursor.row || row == m_drawnCursor.row));
        if (!changed)
            continue;
        const vt::LineView line = screen.line(row);
        Row& copy = m_rows[static_cast<std::size_t>(shown)];
        copy.cells.assign(line.cells, line.cells + line.cols);
        copy.attr = line.attr;
        if (line.markTable)
            copy.marks = *line.markTable;
        else
            copy.marks.clear();
        copy.cursorCol = row == cursor.row && cursorShown ? cursor.col : -1;
        m_dirty.push_back(shown);
    }
    terminal->clearDamage();
    m_drawnReverse = reverse;
    m_drawnCursor = cursor;
    m_drawnCursorShown = cursorShown;
    return everything;
}

RenderResult ScreenRenderer::render(const RenderLook& look, bool everything, GlyphCache& glyphs)
{
    RenderResult result;
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(look.size.width() * look.pixelRatio))),
                       std::max(1, static_cast<int>(std::ceil(look.size.height() * look.pixelRatio))));
    everything = everything || !m_drawnLook || !(*m_drawnLook == look) || m_work.size() != pixels;
    if (m_work.size() != pixels) {
        m_work = QImage(pixels, QImage::Format_RGB32);
        m_work.setDevicePixelRatio(look.pixelRatio);
    }
    everything = copyChangedRows(look, everything, result);

    const Palette colors {look.fore, look.back, look.bold, m_drawnReverse};
    const QColor background = colors.reverseScreen ? colors.fore : colors.back;
    QPainter painter(&m_work);
    if (everything)
        painter.fillRect(QRect(QPoint(), look.size), background);
    CellPainter cells(painter, look.font, look.metrics, colors, glyphs);
    for (int shown : m_dirty) {
        const QRect rowRect(0, shown * look.metrics.height, look.size.width(), look.metrics.height);
        if (!everything)
            painter.fillRect(rowRect, background);
        Row& row = m_rows[static_cast<std::size_t>(shown)];
        const vt::LineView line {row.cells.data(), static_cast<int>(row.cells.size()), row.attr, &row.marks};
        row.blink = cells.paintLine(line, rowRect.top(), row.cursorCol, look.blinkOn);
        result.changed += rowRect;
    }
    painter.end();
    if (everything)
        result.changed = QRect(QPoint(), look.size);
    result.hasBlink = std::any_of(m_rows.begin(), m_rows.end(), [](const Row& row) { return row.blink; });

    // Into the shown image: the changed rows' lines (all of them after a full render), into the
    // same storage every frame once its size is set.
    std::lock_guard shown(m_shownLock);
    if (m_shown.size() != m_work.size()) {
        m_shown = m_work.copy();
    } else {
        for (const QRect& rect : result.changed) {
            const int top = std::clamp(static_cast<int>(std::floor(rect.top() * look.pixelRatio)), 0, pixels.height());
            const int bottom =
                std::clamp(static_cast<int>(std::ceil((rect.bottom() + 1) * look.pixelRatio)), 0, pixels.height());
            for (int y = top; y < bottom; ++y)
                std::memcpy(m_shown.scanLine(y), m_work.constScanLine(y), static_cast<std::size_t>(m_work.bytesPerLine()));
        }
    }
    m_shownLook = look;
    m_drawnLook = look;
    return result;
}

}  // namespace tidewire::vt220
