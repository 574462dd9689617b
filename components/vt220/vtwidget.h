// The terminal's window: paints the emulator's screen (damaged rows only, at most once per
// frame), shows the scroll-back through a scroll bar, blinks, beeps or flashes, selects text
// with the mouse for the clipboard, and turns keys and pasted text into terminal input. It does
// no I/O: what the terminal then sends goes out through the terminal's own events, and the
// owner hears of each input through `inputHandled` so it can pass those bytes on.
#pragma once

#include "components/vt220/cellpainter.h"
#include "components/vt220/guiwakeup.h"
#include "components/vt220/keymap.h"
#include "components/vt220/screenrenderer.h"
#include "components/vt220/screentext.h"
#include "components/vt220/terminalfeed.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <mutex>
#include <optional>

namespace tidewire::vt220 {

struct Appearance {
    QColor fore {255, 255, 255};
    QColor back {0, 0, 0};
    QColor bold {255, 255, 255};
    bool inverse = false;
    QFont font;
    bool scrollBars = true;
    bool clipboard = true;
};

class VtWidget : public QWidget {
public:
    // Reads of the terminal go through the feed's current(), input through its access().
    explicit VtWidget(TerminalFeed& feed, QWidget* parent = nullptr);

    void setAppearance(const Appearance& appearance);
    const Appearance& appearance() const { return m_appearance; }
    void setKeyMap(KeyMap keyMap) { m_keyMap = std::move(keyMap); }
    void setNumLock(bool on) { m_numLock = on; }
    const KeyMap& keyMap() const { return m_keyMap; }
    bool numLock() const { return m_numLock; }
    // Called after a key or a paste went into the terminal.
    void setInputHandler(std::function<void()> handler) { m_inputHandled = std::move(handler); }
    // Called as each frame begins, before it reads the screen.
    void setFrameHandler(std::function<void()> handler) { m_frameStarted = std::move(handler); }

    // The screen changed: repaint what is damaged on the next frame.
    void screenChanged();
    // The whole screen (size, colours, font): repaint everything on the next frame.
    void screenReset();
    void ring(vt::BellMode mode);
    // True while damage waits for the next frame or its render.
    bool frameDue() const { return m_frameTimer.isActive() || m_renderPending; }
    // True while a frame is scheduled that has not begun (it shows what is parsed by then).
    bool frameScheduled() const { return m_frameTimer.isActive(); }

    CellMetrics metrics() const { return m_metrics; }
    QSize sizeHint() const override;
    // The selected text, lines joined with '\n' (empty without a selection).
    QString selectedText() const;
    void copySelection();
    void paste();

    // The screen as text for assistive technology: each row without its trailing blanks, rows
    // joined with '\n'; offsets count characters of that text.
    QString screenText() const;
    int cursorOffset() const;
    int offsetOfCell(int row, int col) const;
    QPoint cellOfOffset(int offset) const;  // x column, y row

    static constexpr int kFrameMs = 16;
    static constexpr int kStreamingFrameMs = 33;
    static constexpr int kScrollBarMs = 250;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The terminal keeps the keys it sends to the host, ahead of any window's shortcuts.
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab is a terminal key

private:
    void paintFrame();
    RenderLook look() const;
    QRect textArea() const;
    void keepRendered(const RenderResult& result);
    void takeRendered();
    // `fromFrame`: the render the frame asked for (its region is then repainted).
    void rendered(const RenderResult& result, bool fromFrame);
    void updateScrollBar();
    void scrolled(int value);
    int firstShownRow() const { return -m_scrollBack; }
    CellPos cellAt(QPoint point) const;
    void inputDone();

    TerminalFeed& m_feed;
    Appearance m_appearance;
    CellMetrics m_metrics;
    KeyMap m_keyMap;
    bool m_numLock = true;
    std::function<void()> m_inputHandled;
    std::function<void()> m_frameStarted;

    QScrollBar* m_scrollBar = nullptr;
    QTimer m_frameTimer;
    QElapsedTimer m_sinceFrame;  // since the last frame began
    QTimer m_blinkTimer;
    QTimer m_flashTimer;
    QTimer m_scrollBarTimer;
    int m_historySize = 0;  // as the last render found them
    int m_screenRows = 0;
    bool m_blinkOn = true;
    bool m_hasBlink = false;
    bool m_flashing = false;
    bool m_repaintAll = true;
    int m_scrollBack = 0;  // lines of history shown above the screen
    std::uint64_t m_scrolledOff = 0;
    bool m_renderPending = false;

    bool m_selecting = false;
    Selection m_selection;
    std::mutex m_renderedLock;
    std::optional<RenderResult> m_rendered;  // the renderer's news, guarded by m_renderedLock
    GuiWakeup m_renderedWakeup;
    // Last: its thread ends before anything it reports to goes.
    ScreenRenderer m_renderer;
};

}  // namespace tidewire::vt220
