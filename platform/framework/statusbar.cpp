// The status bar's panes and its lock indicators.
#include "platform/framework/statusbar.h"

#include "platform/framework/frames.h"
#include "platform/framework/lockkeys.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>

namespace {

const char* indicatorName(UINT id)
{
    switch (id) {
    case ID_INDICATOR_CAPS: return "CAP";
    case ID_INDICATOR_NUM: return "NUM";
    case ID_INDICATOR_SCRL: return "SCRL";
    default: return nullptr;
    }
}

const char* lockName(UINT id)
{
    switch (id) {
    case ID_INDICATOR_CAPS: return "Caps Lock";
    case ID_INDICATOR_NUM: return "Num Lock";
    case ID_INDICATOR_SCRL: return "Scroll Lock";
    default: return nullptr;
    }
}

bool lockOn(UINT id, const tidewire::LockKeys& locks)
{
    return id == ID_INDICATOR_CAPS ? locks.caps : id == ID_INDICATOR_NUM ? locks.num : locks.scroll;
}

}  // namespace

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent)
{
    // A prompt that goes leaves the idle message behind, as the message pane always says something.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !m_idleMessage.isEmpty())
            showMessage(m_idleMessage);
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { updateIndicators(); });
}

bool CStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock)
            updateIndicators();
    }
    return QStatusBar::eventFilter(watched, event);
}

bool CStatusBar::SetIndicators(const std::vector<UINT>& ids)
{
    for (UINT id : ids) {
        if (id == 0)
            continue;  // the message pane is the bar's own
        const char* name = indicatorName(id);
        if (!name)
            return false;
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(QLatin1String(name)) + 8);
        label->setAccessibleName(tidewire::lockIndicatorName(id, false));
        addPermanentWidget(label);
        m_indicators.push_back({id, label});
    }
    qApp->installEventFilter(this);
    updateIndicators();
    return true;
}

void CStatusBar::setIdleMessage(const QString& text)
{
    const bool idle = currentMessage().isEmpty() || currentMessage() == m_idleMessage;
    m_idleMessage = text;
    if (idle)
        showMessage(text);
}

QString CStatusBar::indicatorText(UINT id) const
{
    for (const Indicator& indicator : m_indicators)
        if (indicator.id == id)
            return indicator.label->text();
    return {};
}

QString CStatusBar::indicatorAccessibleName(UINT id) const
{
    for (const Indicator& indicator : m_indicators)
        if (indicator.id == id)
            return indicator.label->accessibleName();
    return {};
}

void CStatusBar::updateIndicators()
{
    const tidewire::LockKeys locks = tidewire::lockKeyState();
    for (const Indicator& indicator : m_indicators) {
        const bool on = lockOn(indicator.id, locks);
        const QString text = on ? QLatin1String(indicatorName(indicator.id)) : QString();
        if (indicator.label->text() != text) {
            indicator.label->setText(text);
            indicator.label->setAccessibleName(tidewire::lockIndicatorName(indicator.id, on));
        }
    }
}

QString tidewire::lockIndicatorName(UINT id, bool on)
{
    const char* name = lockName(id);
    return name ? QLatin1String(name) + (on ? QStringLiteral(" on") : QStringLiteral(" off")) : QString();
}
