// The terminal's accessible text: the screen's lines as one read-only text with the cursor.
#include "components/vt220/vtaccessible.h"

#include "components/vt220/vtwidget.h"

namespace tidewire::vt220 {

namespace {

QAccessibleInterface* terminalFactory(const QString&, QObject* object)
{
    if (auto* widget = dynamic_cast<VtWidget*>(object))
        return new VtAccessible(widget);
    return nullptr;
}

}  // namespace

VtAccessible::VtAccessible(VtWidget* widget) : QAccessibleWidget(widget, QAccessible::Terminal)
{
}

void VtAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(terminalFactory);
        return true;
    }();
    (void)installed;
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
