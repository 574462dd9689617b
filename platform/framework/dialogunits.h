// Dialog units: layouts given in them scale with the dialog's font. x converts with the average
// character width / 4, y with the font height / 8.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>

namespace tidewire {

inline QRect fromDialogUnits(const QFont& font, int x, int y, int width, int height)
{
    const QFontMetrics metrics(font);
    const int charWidth = metrics.averageCharWidth();
    const int charHeight = metrics.height();
    return QRect(x * charWidth / 4, y * charHeight / 8, width * charWidth / 4, height * charHeight / 8);
}

}  // namespace tidewire
