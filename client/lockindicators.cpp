// Lock indicators from the key events' native modifier state.
#include "client/lockindicators.h"

#include "client/clientstrings.h"
#include "platform/framework/strings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>

namespace {

// The X server's modifier bits for Caps Lock and (on every common keymap) Num Lock.
constexpr quint32 kLockMask = 0x02;
constexpr quint32 kNumLockMask = 0x10;

QLabel* pane(QStatusBar* bar, UINT id)
{
    const QString text = tidewire::loadString(id);
    auto* label = new QLabel(bar);
    label->setObjectName(QString::number(id));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 8);
    label->setProperty("indicatorText", text);
    bar->addPermanentWidget(label);
    return label;
}

void setOn(QLabel* label, bool on)
{
    label->setText(on ? label->property("indicatorText").toString() : QString());
}

}  // namespace

LockIndicators::LockIndicators(QStatusBar* bar) : QObject(bar)
{
    m_caps = pane(bar, ID_INDICATOR_CAPS);
    m_num = pane(bar, ID_INDICATOR_NUM);
    m_scroll = pane(bar, ID_INDICATOR_SCRL);
    qApp->installEventFilter(this);
}

bool LockIndicators::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_ScrollLock && !key->isAutoRepeat())
            m_scrollLock = !m_scrollLock;
        const quint32 state = key->nativeModifiers();
        show((state & kLockMask) != 0, (state & kNumLockMask) != 0);
    }
    return false;
}

void LockIndicators::show(bool caps, bool num)
{
    setOn(m_caps, caps);
    setOn(m_num, num);
    setOn(m_scroll, m_scrollLock);
}
