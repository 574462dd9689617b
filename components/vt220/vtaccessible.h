// The terminal widget as assistive technology sees it: a read-only text of the screen's lines
// (trailing blanks cut, lines joined with '\n'), the cursor as the caret, and a text change
// announced whenever a painted frame had damage: the span from the first to the last character
// that differs, so a screen reader speaks what came rather than the whole screen. Screen readers read the device's screen through
// it; tests read it over AT-SPI or through QAccessible.
#pragma once

#include <QAccessibleWidget>

namespace tidewire::vt220 {

class VtWidget;

class VtAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit VtAccessible(VtWidget* widget);

    // Makes QAccessible create a VtAccessible for every terminal widget (once while the library
    // is loaded).
    static void installFactory();
    // Tells assistive technology how `widget`'s text changed since it was last told, then where
    // the caret is.
    static void announceChange(VtWidget* widget);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    VtWidget* terminal() const;

    QString m_announced;  // the text as assistive technology was last told it
};

}  // namespace tidewire::vt220
