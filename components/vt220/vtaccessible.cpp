// The terminal's accessible text: the screen's lines as one read-only text with the cursor.
#include "components/vt220/vtaccessible.h"

#include "components/vt220/vtwidget.h"

#include <algorithm>

namespace tidewire::vt220 {

namespace {

QAccessibleInterface* terminalFactory(const QString&, QObject* object)
{
    if (auto* widget = dynamic_cast<VtWidget*>(object))
        return new VtAccessible(widget);
    return nullptr;
}

}  // namespace

VtAccessible::VtAccessible(VtWidget* widget)
    : QAccessibleWidget(widget, QAccessible::Terminal), m_announced(widget->screenText())
{
}

void VtAccessible::installFactory()
{
    // The factory leaves with the library: the component unloads once its last object is gone,
    // and a factory left behind would be called at an address no longer mapped. The destructor
    // runs at that unload, before Qt's own list goes at exit.
    struct Installation {
        Installation() { QAccessible::installFactory(terminalFactory); }
        ~Installation() { QAccessible::removeFactory(terminalFactory); }
    };
    static const Installation installed;
}

void VtAccessible::announceChange(VtWidget* widget)
{
    auto* self = dynamic_cast<VtAccessible*>(QAccessible::queryAccessibleInterface(widget));
    if (!self)
        return;
    const QString now = widget->screenText();
    const QString& before = self->m_announced;
    const qsizetype shortest = std::min(before.size(), now.size());
    qsizetype head = 0;
    while (head < shortest && before[head] == now[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shortest - head && before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    if (head < before.size() || head < now.size()) {
        QAccessibleTextUpdateEvent changed(widget, static_cast<int>(head), before.mid(head, before.size() - head - tail),
                                           now.mid(head, now.size() - head - tail));
        QAccessible::updateAccessibility(&changed);
        self->m_announced = now;
    }
    QAccessibleTextCursorEvent caret(widget, widget->cursorOffset());
    QAccessible::updateAccessibility(&caret);
}

VtWidget* VtAccessible::terminal() const
{
    return static_cast<VtWidget*>(widget());
}

void* VtAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString VtAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return terminal()->screenText();
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return widget()->windowTitle().isEmpty() ? QStringLiteral("Terminal") : widget()->windowTitle();
    return QAccessibleWidget::text(t);
}

void VtAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int VtAccessible::cursorPosition() const
{
    return terminal()->cursorOffset();
}

QString VtAccessible::text(int startOffset, int endOffset) const
{
    const QString all = terminal()->screenText();
    startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    endOffset = endOffset < 0 ? static_cast<int>(all.size()) : std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

int VtAccessible::characterCount() const
{
    return static_cast<int>(terminal()->screenText().size());
}

QRect VtAccessible::characterRect(int offset) const
{
    const QPoint cell = terminal()->cellOfOffset(offset);
    const CellMetrics metrics = terminal()->metrics();
    const QRect local(cell.x() * metrics.width, cell.y() * metrics.height, metrics.width, metrics.height);
    return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
}

int VtAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = widget()->mapFromGlobal(point);
    const CellMetrics metrics = terminal()->metrics();
    return terminal()->offsetOfCell(local.y() / metrics.height, local.x() / metrics.width);
}

QString VtAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}

}  // namespace tidewire::vt220
