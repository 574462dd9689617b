// The terminal window: frame-coalesced painting of damaged rows, scroll-back, bell, selection,
// clipboard and keys.
#include "components/vt220/vtwidget.h"

#include "components/vt220/vtaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

namespace tidewire::vt220 {

namespace {

struct KeyEntry {
    int qtKey;
    vt::PcKey pcKey;
    unsigned virtualKey;  // the code key-definition files use
};

// Keys of the main block and the editing and function keys.
const KeyEntry kKeys[] = {
    {Qt::Key_F1, vt::PcKey::F1, 0x70},       {Qt::Key_F2, vt::PcKey::F2, 0x71},
    {Qt::Key_F3, vt::PcKey::F3, 0x72},       {Qt::Key_F4, vt::PcKey::F4, 0x73},
    {Qt::Key_F5, vt::PcKey::F5, 0x74},       {Qt::Key_F6, vt::PcKey::F6, 0x75},
    {Qt::Key_F7, vt::PcKey::F7, 0x76},       {Qt::Key_F8, vt::PcKey::F8, 0x77},
    {Qt::Key_F9, vt::PcKey::F9, 0x78},       {Qt::Key_F10, vt::PcKey::F10, 0x79},
    {Qt::Key_F11, vt::PcKey::F11, 0x7A},     {Qt::Key_F12, vt::PcKey::F12, 0x7B},
    {Qt::Key_Insert, vt::PcKey::Insert, 0x2D}, {Qt::Key_Home, vt::PcKey::Home, 0x24},
    {Qt::Key_PageUp, vt::PcKey::PageUp, 0x21}, {Qt::Key_Delete, vt::PcKey::Delete, 0x2E},
    {Qt::Key_End, vt::PcKey::End, 0x23},     {Qt::Key_PageDown, vt::PcKey::PageDown, 0x22},
    {Qt::Key_Up, vt::PcKey::Up, 0x26},       {Qt::Key_Down, vt::PcKey::Down, 0x28},
    {Qt::Key_Left, vt::PcKey::Left, 0x25},   {Qt::Key_Right, vt::PcKey::Right, 0x27},
    {Qt::Key_NumLock, vt::PcKey::NumLock, 0x90}, {Qt::Key_Backspace, vt::PcKey::Backspace, 0x08},
    {Qt::Key_Return, vt::PcKey::Return, 0x0D}, {Qt::Key_Enter, vt::PcKey::Return, 0x0D},
    {Qt::Key_Tab, vt::PcKey::Tab, 0x09},     {Qt::Key_Escape, vt::PcKey::Escape, 0x1B},
};

// Keys of the numeric keypad (Qt marks them with KeypadModifier). With Num Lock off Qt reports
// the editing key printed on the key.
const KeyEntry kKeypad[] = {
    {Qt::Key_0, vt::PcKey::Kp0, 0x60}, {Qt::Key_Insert, vt::PcKey::Kp0, 0x60},
    {Qt::Key_1, vt::PcKey::Kp1, 0x61}, {Qt::Key_End, vt::PcKey::Kp1, 0x61},
    {Qt::Key_2, vt::PcKey::Kp2, 0x62}, {Qt::Key_Down, vt::PcKey::Kp2, 0x62},
    {Qt::Key_3, vt::PcKey::Kp3, 0x63}, {Qt::Key_PageDown, vt::PcKey::Kp3, 0x63},
    {Qt::Key_4, vt::PcKey::Kp4, 0x64}, {Qt::Key_Left, vt::PcKey::Kp4, 0x64},
    {Qt::Key_5, vt::PcKey::Kp5, 0x65}, {Qt::Key_Clear, vt::PcKey::Kp5, 0x65},
    {Qt::Key_6, vt::PcKey::Kp6, 0x66}, {Qt::Key_Right, vt::PcKey::Kp6, 0x66},
    {Qt::Key_7, vt::PcKey::Kp7, 0x67}, {Qt::Key_Home, vt::PcKey::Kp7, 0x67},
    {Qt::Key_8, vt::PcKey::Kp8, 0x68}, {Qt::Key_Up, vt::PcKey::Kp8, 0x68},
    {Qt::Key_9, vt::PcKey::Kp9, 0x69}, {Qt::Key_PageUp, vt::PcKey::Kp9, 0x69},
    {Qt::Key_Asterisk, vt::PcKey::KpMultiply, 0x6A}, {Qt::Key_Plus, vt::PcKey::KpPlus, 0x6B},
    {Qt::Key_Minus, vt::PcKey::KpMinus, 0x6D}, {Qt::Key_Period, vt::PcKey::KpDecimal, 0x6E},
    {Qt::Key_Delete, vt::PcKey::KpDecimal, 0x6E}, {Qt::Key_Slash, vt::PcKey::KpDivide, 0x6F},
    {Qt::Key_Enter, vt::PcKey::KpEnter, 0x0D}, {Qt::Key_NumLock, vt::PcKey::NumLock, 0x90},
};

const KeyEntry* findKey(const QKeyEvent* event)
{
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (keypad)
        for (const KeyEntry& entry : kKeypad)
            if (entry.qtKey == event->key())
                return &entry;
    for (const KeyEntry& entry : kKeys)
        if (entry.qtKey == event->key())
            return &entry;
    return nullptr;
}

// The virtual key of a letter, digit or space, for key definitions of the main block.
unsigned characterVirtualKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
        qtKey == Qt::Key_Space)
        return static_cast<unsigned>(qtKey);
    return 0x100;
}

// Ctrl with a letter or one of @ [ \\ ] ^ _ and space types the C0 control, whatever text the
// platform's key event carries.
std::optional<char> controlCode(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<char>(qtKey - Qt::Key_A + 1);
    switch (qtKey) {
    case Qt::Key_Space:
    case Qt::Key_At: return '\0';
    case Qt::Key_BracketLeft: return '\x1b';
    case Qt::Key_Backslash: return '\x1c';
    case Qt::Key_BracketRight: return '\x1d';
    case Qt::Key_AsciiCircum: return '\x1e';
    case Qt::Key_Underscore: return '\x1f';
    default: return std::nullopt;
    }
}

}  // namespace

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

QString VtWidget::rowText(int row) const
{
    const auto terminal = m_feed.access();
    const vt::Screen& screen = terminal->screen();
    QString line;
    line.reserve(screen.cols());
    for (int col = 0; col < screen.cols(); ++col) {
        const char32_t ch = screen.cell(row, col).ch;
        line += ch == 0 ? QString(QLatin1Char(' ')) : QString::fromUcs4(&ch, 1);
    }
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

QString VtWidget::screenText() const
{
    const auto terminal = m_feed.access();
    QStringList rows;
    for (int row = 0; row < terminal->screen().rows(); ++row)
        rows << rowText(row);
    return rows.join(QLatin1Char('\n'));
}

int VtWidget::offsetOfCell(int row, int col) const
{
    const auto terminal = m_feed.access();
    const int rows = terminal->screen().rows();
    row = std::clamp(row, 0, rows - 1);
    int offset = 0;
    for (int r = 0; r < row; ++r)
        offset += static_cast<int>(rowText(r).size()) + 1;
    return offset + std::clamp(col, 0, static_cast<int>(rowText(row).size()));
}

QPoint VtWidget::cellOfOffset(int offset) const
{
    const auto terminal = m_feed.access();
    const int rows = terminal->screen().rows();
    for (int row = 0; row < rows; ++row) {
        const int length = static_cast<int>(rowText(row).size());
        if (offset <= length || row == rows - 1)
            return {std::clamp(offset, 0, length), row};
        offset -= length + 1;
    }
    return {};
}

int VtWidget::cursorOffset() const
{
    const auto terminal = m_feed.access();
    const vt::Cursor cursor = terminal->cursor();
    return offsetOfCell(cursor.row, cursor.col);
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
    if (m_anchor && !(*m_anchor == m_extent)) {
        const auto terminal = m_feed.current();
        const vt::Screen& screen = terminal->screen();
        for (int shown = 0; shown < screen.rows(); ++shown) {
            const int row = firstShownRow() + shown;
            for (int col = 0; col < screen.cols(); ++col)
                if (selected(row, col))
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
    const int historySize = m_feed.access()->screen().historySize();
    m_scrollBack = std::clamp(m_scrollBar->maximum() - value, 0, historySize);
    screenReset();
}

void VtWidget::wheelEvent(QWheelEvent* event)
{
    int lines = event->angleDelta().y() / 40;
    m_scrollBar->setValue(m_scrollBar->value() - lines);
}

VtWidget::CellPos VtWidget::cellAt(QPoint point) const
{
    const auto terminal = m_feed.access();
    const vt::Screen& screen = terminal->screen();
    int shown = std::clamp(point.y() / m_metrics.height, 0, screen.rows() - 1);
    int row = firstShownRow() + shown;
    int cellWidth = m_metrics.width * (screen.line(row).attr == vt::LineAttr::Single ? 1 : 2);
    return {row, std::clamp(point.x() / cellWidth, 0, screen.cols() - 1)};
}

bool VtWidget::selected(int row, int col) const
{
    if (!m_anchor || *m_anchor == m_extent)
        return false;
    CellPos a = *m_anchor, b = m_extent;
    if (b.row < a.row || (b.row == a.row && b.col < a.col))
        std::swap(a, b);
    if (row < a.row || row > b.row)
        return false;
    return (row > a.row || col >= a.col) && (row < b.row || col <= b.col);
}

QString VtWidget::selectedText() const
{
    const auto terminal = m_feed.access();
    if (!m_anchor || *m_anchor == m_extent)
        return {};
    const vt::Screen& screen = terminal->screen();
    int first = std::min(m_anchor->row, m_extent.row), last = std::max(m_anchor->row, m_extent.row);
    QStringList lines;
    for (int row = first; row <= last; ++row) {
        QString line;
        for (int col = 0; col < screen.cols(); ++col)
            if (selected(row, col)) {
                char32_t ch = screen.cell(row, col).ch;
                line += QString::fromUcs4(&ch, 1);
            }
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void VtWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        paste();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_anchor = cellAt(event->position().toPoint());
    m_extent = *m_anchor;
    m_selecting = true;
    update();
}

void VtWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting)
        return;
    m_extent = cellAt(event->position().toPoint());
    update();
}

void VtWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_selecting)
        return;
    m_selecting = false;
    m_extent = cellAt(event->position().toPoint());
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
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Insert && mods == Qt::ControlModifier) ||
        (event->key() == Qt::Key_C && mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        copySelection();
        return;
    }
    if ((event->key() == Qt::Key_Insert && mods == Qt::ShiftModifier) ||
        (event->key() == Qt::Key_V && mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        paste();
        return;
    }
    if (handleKey(event))
        inputDone();
}

bool VtWidget::handleKey(QKeyEvent* event)
{
    const auto terminal = m_feed.access();
    const KeyEntry* entry = findKey(event);
    unsigned virtualKey = entry ? entry->virtualKey : characterVirtualKey(event->key());
    if (const auto& definition = m_keyMap.definition(virtualKey))
        return terminal->typeBytes(*definition);
    const Qt::KeyboardModifiers mods = event->modifiers();
    vt::Modifiers dec {bool(mods & Qt::ShiftModifier), bool(mods & Qt::ControlModifier),
                       bool(mods & Qt::AltModifier)};
    if (entry)
        return terminal->pcKeyPress(entry->pcKey, dec, m_numLock, event->isAutoRepeat());
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))
        if (std::optional<char> code = controlCode(event->key()))
            return terminal->typeBytes(std::string_view(&*code, 1));
    std::u32string typed;
    for (char32_t ch : event->text().toUcs4())
        typed += ch;
    return !typed.empty() && terminal->typeText(typed);
}

void VtWidget::inputDone()
{
    m_scrollBack = 0;
    screenChanged();
    if (m_inputHandled)
        m_inputHandled();
}

}  // namespace tidewire::vt220
