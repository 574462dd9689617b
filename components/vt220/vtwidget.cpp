// The terminal window: frame-coalesced painting of damaged rows, scroll-back, bell, and the
// routes of mouse, clipboard and keys to the selection and the terminal.
#include "components/vt220/vtwidget.h"

#include "components/vt220/keytranslate.h"
#include "components/vt220/vtaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

namespace tidewire::vt220 {

VtWidget::VtWidget(TerminalFeed& feed, QWidget* parent)
    : QWidget(parent), m_feed(feed), m_renderedWakeup([this] { takeRendered(); }),
      m_renderer(feed, [this](const RenderResult& result) { keepRendered(result); })
{
    VtAccessible::installFactory();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    // Opaque, so that its own repaints never repaint the terminal behind it.
    m_scrollBar->setAutoFillBackground(true);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &VtWidget::scrolled);
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, &VtWidget::paintFrame);
    m_blinkTimer.setInterval(500);
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        if (m_hasBlink)
            screenReset();
    });
    // A scroll bar repaint costs as much as many frames of text: while output grows the history it
    // follows at most every kScrollBarMs (at once after a quiet spell, and once more at the end).
    m_scrollBarTimer.setSingleShot(true);
    m_scrollBarTimer.setInterval(kScrollBarMs);
    connect(&m_scrollBarTimer, &QTimer::timeout, this, [this] {
        if (m_scrollBar->maximum() != m_historySize || m_scrollBar->value() != m_historySize - m_scrollBack)
            updateScrollBar();
    });
    m_flashTimer.setSingleShot(true);
    m_flashTimer.setInterval(100);
    connect(&m_flashTimer, &QTimer::timeout, this, [this] {
        m_flashing = false;
        update();
    });
    setAppearance(m_appearance);
}

void VtWidget::setAppearance(const Appearance& appearance)
{
    m_appearance = appearance;
    QFontMetrics fm(m_appearance.font);
    m_metrics.width = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
    m_metrics.height = std::max(1, fm.height());
    m_metrics.ascent = fm.ascent();
    m_scrollBar->setVisible(m_appearance.scrollBars);
    resizeEvent(nullptr);
    screenReset();
}

QSize VtWidget::sizeHint() const
{
    const auto terminal = m_feed.current();
    const vt::Screen& screen = terminal->screen();
    int bar = m_appearance.scrollBars ? m_scrollBar->sizeHint().width() : 0;
    return {screen.cols() * m_metrics.width + bar, screen.rows() * m_metrics.height};
}

// A change after a quiet spell shows on the next frame; output that keeps changing the screen
// frame after frame is shown at half that rate, which halves what painting takes from the GUI
// thread (and the relay beside it) while the text streams by too fast to read anyway.
void VtWidget::screenChanged()
{
    if (m_frameTimer.isActive())
        return;
    const bool streaming = m_sinceFrame.isValid() && m_sinceFrame.elapsed() < 2 * kFrameMs;
    m_frameTimer.start(streaming ? kStreamingFrameMs : kFrameMs);
}

void VtWidget::screenReset()
{
    m_repaintAll = true;
    screenChanged();
}

void VtWidget::ring(vt::BellMode mode)
{
    if (mode == vt::BellMode::Beep) {
        QApplication::beep();
        return;
    }
    m_flashing = true;
    m_flashTimer.start();
    update();
}

// Once per frame: the renderer draws what changed; rendered() then repaints it.
void VtWidget::paintFrame()
{
    if (m_frameStarted)
        m_frameStarted();
    m_sinceFrame.start();
    m_renderPending = true;
    m_renderer.request(look(), std::exchange(m_repaintAll, false));
}

RenderLook VtWidget::look() const
{
    RenderLook look;
    look.font = m_appearance.font;
    look.metrics = m_metrics;
    look.fore = m_appearance.fore;
    look.back = m_appearance.back;
    look.bold = m_appearance.bold;
    look.inverse = m_appearance.inverse;
    look.size = textArea().size();
    look.pixelRatio = devicePixelRatioF();
    look.scrollBack = m_scrollBack;
    look.blinkOn = m_blinkOn;
    return look;
}

// The scroll bar is a child window of its own: it repaints itself when its values change.
QRect VtWidget::textArea() const
{
    return QRect(0, 0, width() - (m_scrollBar->isVisible() ? m_scrollBar->width() : 0), height());
}

// The renderer's thread: results wait here, folded into one, until the GUI thread takes them.
void VtWidget::keepRendered(const RenderResult& result)
{
    bool first = false;
    {
        std::lock_guard lock(m_renderedLock);
        first = !m_rendered;
        if (first) {
            m_rendered = result;
        } else {
            const QRegion changed = m_rendered->changed + result.changed;
            m_rendered = result;
            m_rendered->changed = changed;
        }
    }
    if (first)
        m_renderedWakeup.post();
}

void VtWidget::takeRendered()
{
    std::optional<RenderResult> result;
    {
        std::lock_guard lock(m_renderedLock);
        result.swap(m_rendered);
    }
    if (result)
        rendered(*result, true);
}

// On the GUI thread, after a render: follow the history, then repaint what changed.
void VtWidget::rendered(const RenderResult& result, bool fromFrame)
{
    if (fromFrame)
        m_renderPending = false;
    // A frame's render that finished before a paint's own render came after it: its figures are
    // older than those already taken.
    const bool stale = result.linesScrolledOff < m_scrolledOff;
    if (fromFrame && !result.changed.isEmpty())
        update(result.changed);
    if (stale)
        return;
    if (result.linesScrolledOff != m_scrolledOff) {
        // A viewer scrolled back stays on the lines it reads while new ones come.
        if (m_scrollBack > 0) {
            m_scrollBack = static_cast<int>(std::min<std::uint64_t>(
                static_cast<std::uint64_t>(result.historySize),
                m_scrollBack + (result.linesScrolledOff - m_scrolledOff)));
            screenReset();
        }
        m_scrolledOff = result.linesScrolledOff;
    }
    m_historySize = result.historySize;
    m_screenRows = result.rows;
    if (!m_scrollBarTimer.isActive()) {
        updateScrollBar();
        m_scrollBarTimer.start();
    }
    // The blink timer runs only while blinking text is on the screen: an idle terminal (and the
    // server around it) then has no timer waking it.
    m_hasBlink = result.hasBlink;
    if (m_hasBlink && !m_blinkTimer.isActive()) {
        m_blinkTimer.start();
    } else if (!m_hasBlink && m_blinkTimer.isActive()) {
        m_blinkTimer.stop();
        m_blinkOn = true;
    }
    // One announcement per frame at most, like the painting.
    if (fromFrame && !result.changed.isEmpty() && QAccessible::isActive())
        VtAccessible::announceChange(this);
}

QString VtWidget::screenText() const
{
    return vt220::screenText(m_feed.current()->screen());
}

int VtWidget::offsetOfCell(int row, int col) const
{
    return vt220::offsetOfCell(m_feed.current()->screen(), row, col);
}

QPoint VtWidget::cellOfOffset(int offset) const
{
    return vt220::cellOfOffset(m_feed.current()->screen(), offset);
}

int VtWidget::cursorOffset() const
{
    const auto terminal = m_feed.current();
    const vt::Cursor cursor = terminal->cursor();
    return vt220::offsetOfCell(terminal->screen(), cursor.row, cursor.col);
}

bool VtWidget::event(QEvent* event)
{
    // Ctrl+C, F6, Shift+Insert and the like are the device's keys; Alt with a key stays the
    // window's, so the menus remain reachable from the keyboard.
    if (event->type() == QEvent::ShortcutOverride) {
        const Qt::KeyboardModifiers mods = static_cast<QKeyEvent*>(event)->modifiers();
        if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void VtWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (const std::optional<RenderResult> made = m_renderer.paint(painter, event->region() & textArea(), look())) {
        rendered(*made, false);
        // Drawn for a new look, but shown only where this paint reaches: the rest follows.
        const QRegion rest = made->changed - event->region();
        if (!rest.isEmpty())
            update(rest);
    }
    if (!m_selection.empty()) {
        const auto terminal = m_feed.current();
        const vt::Screen& screen = terminal->screen();
        for (int shown = 0; shown < screen.rows(); ++shown) {
            const int row = firstShownRow() + shown;
            for (int col = 0; col < screen.cols(); ++col)
                if (m_selection.contains(row, col))
                    painter.fillRect(QRect(col * m_metrics.width, shown * m_metrics.height, m_metrics.width,
                                           m_metrics.height),
                                     QColor(128, 128, 128, 128));
        }
    }
    if (m_flashing) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(event->rect(), Qt::white);
    }
}

void VtWidget::resizeEvent(QResizeEvent*)
{
    int bar = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - bar, 0, bar, height());
    screenReset();
}

void VtWidget::updateScrollBar()
{
    QSignalBlocker block(m_scrollBar);
    m_scrollBar->setRange(0, m_historySize);
    m_scrollBar->setPageStep(m_screenRows);
    m_scrollBar->setValue(m_historySize - m_scrollBack);
}

// Measured from the bar's own end: its range may be a moment behind the history (it follows
// output at most every kScrollBarMs), and its end must always mean the live screen.
void VtWidget::scrolled(int value)
{
    const int historySize = m_feed.current()->screen().historySize();
    m_scrollBack = std::clamp(m_scrollBar->maximum() - value, 0, historySize);
    screenReset();
}

void VtWidget::wheelEvent(QWheelEvent* event)
{
    int lines = event->angleDelta().y() / 40;
    m_scrollBar->setValue(m_scrollBar->value() - lines);
}

CellPos VtWidget::cellAt(QPoint point) const
{
    const auto terminal = m_feed.current();
    const vt::Screen& screen = terminal->screen();
    int shown = std::clamp(point.y() / m_metrics.height, 0, screen.rows() - 1);
    int row = firstShownRow() + shown;
    int cellWidth = m_metrics.width * (screen.line(row).attr == vt::LineAttr::Single ? 1 : 2);
    return {row, std::clamp(point.x() / cellWidth, 0, screen.cols() - 1)};
}

QString VtWidget::selectedText() const
{
    return vt220::selectedText(m_feed.current()->screen(), m_selection);
}

void VtWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        paste();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_selection.start(cellAt(event->position().toPoint()));
    m_selecting = true;
    update();
}

void VtWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting)
        return;
    m_selection.extend(cellAt(event->position().toPoint()));
    update();
}

void VtWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_selecting)
        return;
    m_selecting = false;
    m_selection.extend(cellAt(event->position().toPoint()));
    if (m_appearance.clipboard && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
    update();
}

void VtWidget::copySelection()
{
    QString text = selectedText();
    if (m_appearance.clipboard && !text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void VtWidget::paste()
{
    if (!m_appearance.clipboard)
        return;
    QString text = QApplication::clipboard()->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    std::u32string typed;
    for (char32_t ch : text.toUcs4())
        typed += ch;
    if (!typed.empty() && m_feed.access()->typeText(typed))
        inputDone();
}

void VtWidget::keyPressEvent(QKeyEvent* event)
{
    const KeyAction action =
        translateKey({event->key(), event->modifiers(), event->text(), event->isAutoRepeat()}, m_keyMap);
    if (action.kind == KeyAction::Kind::Copy)
        copySelection();
    else if (action.kind == KeyAction::Kind::Paste)
        paste();
    else if (sendKeyAction(*m_feed.access(), action, m_numLock))
        inputDone();
}

void VtWidget::inputDone()
{
    m_scrollBack = 0;
    screenChanged();
    if (m_inputHandled)
        m_inputHandled();
}

}  // namespace tidewire::vt220
