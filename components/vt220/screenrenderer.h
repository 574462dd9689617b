// The terminal's screen rendered into an image on a thread of its own, so that drawing glyphs never
// holds up the GUI thread: the widget's paint only copies the image's changed rows to the window.
//
// Principles of operation: each frame the widget asks for a render with its look (font, colours,
// size, scroll-back, blink phase). The renderer's thread copies the rows that changed since the
// last render (damage, the cursor's old and new row; every row when the look changed) out of the
// terminal under the feed's lock, draws them into its working image without that lock, copies
// them into the shown image under a short lock of its own, and reports the changed region with
// the screen's history figures. Requests that come while a render runs fold into one. A paint
// for a look the shown image was not drawn with (the first paint, a grab, a resize) renders on
// the painting thread first.
//
// Locks: m_renderLock guards everything a render works on (the working image, the rows and look
// it was drawn with, the glyph caches); m_shownLock guards only the shown image and the look it
// shows, so a paint copies it while the next render draws; m_requestLock guards the request and
// the stop flag. Order: m_renderLock, then the feed's terminal lock (briefly, to copy rows) or
// m_shownLock; never m_renderLock while holding m_shownLock. m_requestLock nests in nothing.
#pragma once

#include "components/vt220/cellpainter.h"
#include "components/vt220/terminalfeed.h"

#include <QImage>
#include <QRegion>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <vector>

namespace tidewire::vt220 {

struct RenderLook {
    QFont font;
    CellMetrics metrics;
    QColor fore, back, bold;
    bool inverse = false;  // the configured inverse video
    QSize size;            // the text area, in the widget's pixels
    qreal pixelRatio = 1;
    int scrollBack = 0;    // history lines shown above the screen
    bool blinkOn = true;

    bool operator==(const RenderLook& other) const;
};

struct RenderResult {
    QRegion changed;       // in the widget's pixels
    bool hasBlink = false; // blinking text is on the screen
    int rows = 0;          // of the screen
    int historySize = 0;
    std::uint64_t linesScrolledOff = 0;
};

class ScreenRenderer {
public:
    // `rendered` runs on the renderer's thread after each render it made.
    ScreenRenderer(TerminalFeed& feed, std::function<void(const RenderResult&)> rendered);
    // Stops the thread (a render under way is finished first).
    ~ScreenRenderer();
    ScreenRenderer(const ScreenRenderer&) = delete;
    ScreenRenderer& operator=(const ScreenRenderer&) = delete;

    // Asks for a render with `look`; `everything` repaints every row.
    void request(const RenderLook& look, bool everything);

    // Copies `region` of the shown image with `painter`, rendering it first when it was not drawn
    // with `look`. Returns the result of that render, if one was made.
    std::optional<RenderResult> paint(QPainter& painter, const QRegion& region, const RenderLook& look);

private:
    struct Row {
        std::vector<vt::Cell> cells;
        vt::LineAttr attr = vt::LineAttr::Single;
        std::vector<std::u32string> marks;  // the line's combining marks (vt::Cell::marks)
        int cursorCol = -1;
        bool blink = false;
    };

    void run();
    // m_renderLock held; `glyphs` are the calling thread's (a raw font belongs to the thread that
    // made it).
    RenderResult render(const RenderLook& look, bool everything, GlyphCache& glyphs);
    bool copyChangedRows(const RenderLook& look, bool everything, RenderResult& result);

    TerminalFeed& m_feed;
    std::function<void(const RenderResult&)> m_rendered;

    // Guarded by m_renderLock: the working image, what it was drawn with, the rows as last drawn.
    std::mutex m_renderLock;
    QImage m_work;
    std::optional<RenderLook> m_drawnLook;
    bool m_drawnReverse = false;
    vt::Cursor m_drawnCursor;
    bool m_drawnCursorShown = false;
    std::vector<Row> m_rows;
    std::vector<int> m_dirty;  // shown rows copied for this render
    GlyphCache m_threadGlyphs;  // the renderer's thread's
    GlyphCache m_paintGlyphs;   // the painting thread's

    // Guarded by m_shownLock: the shown image, as the painter copies it, and its look.
    std::mutex m_shownLock;
    QImage m_shown;
    std::optional<RenderLook> m_shownLook;

    std::mutex m_requestLock;
    std::condition_variable m_wake;
    std::optional<RenderLook> m_requested;
    bool m_requestedEverything = false;
    bool m_stop = false;
    std::thread m_thread;  // started by the first request
};

}  // namespace tidewire::vt220
