// Dialog units: layouts given in them scale with the dialog's font. x converts with the average
// character width / 4, y with the font height / 8.
#pragma once

#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <algorithm>
#include <initializer_list>

namespace tidewire {

inline QRect fromDialogUnits(const QFont& font, int x, int y, int width, int height)
{
    const QFontMetrics metrics(font);
    const int charWidth = metrics.averageCharWidth();
    const int charHeight = metrics.height();
    return QRect(x * charWidth / 4, y * charHeight / 8, width * charWidth / 4, height * charHeight / 8);
}

// Dialog units are measured with the font's average character width, so a text of wide letters
// can need more than its box: widens each of `labels` to its text, moves the controls to their
// right (`following`) by the most any label grew, and widens the fixed-size `dialog` as much.
inline void widenToText(QDialog* dialog, std::initializer_list<QLabel*> labels,
                        std::initializer_list<QWidget*> following = {})
{
    int extra = 0;
    for (QLabel* label : labels) {
        const int needed = label->sizeHint().width() - label->width();
        if (needed > 0)
            label->resize(label->width() + needed, label->height());
        extra = std::max(extra, needed);
    }
    if (extra <= 0)
        return;
    for (QWidget* widget : following)
        widget->move(widget->x() + extra, widget->y());
    dialog->setFixedSize(dialog->width() + extra, dialog->height());
}

}  // namespace tidewire
