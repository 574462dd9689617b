// The break key's filter on the terminal's widgets.
#include "server/breakkey.h"

#include <QKeyEvent>
#include <QWidget>

void BreakKey::watch(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool BreakKey::isBreakKey(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Pause || key.key() == Qt::Key_Cancel)
        && key.modifiers().testFlag(Qt::ControlModifier);
}

bool BreakKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !isBreakKey(*static_cast<QKeyEvent*>(event)))
        return QObject::eventFilter(watched, event);
    if (m_onBreak)
        m_onBreak();
    return true;  // the terminal sends nothing for it
}
