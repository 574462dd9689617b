// Images drawn with QPainter, so the program carries no image files.
#include "server/serverimages.h"

#include "server/serverstrings.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap blankImage(int width, int height)
{
    QPixmap image(width, height);
    image.fill(Qt::transparent);
    return image;
}

// A 9-pin serial connector: the trapezoid shell with two rows of pins.
void drawConnector(QPainter& p)
{
    QPainterPath shell;
    shell.moveTo(1.5, 3.5);
    shell.lineTo(15.5, 3.5);
    shell.lineTo(13.5, 11.5);
    shell.lineTo(3.5, 11.5);
    shell.closeSubpath();
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(170, 180, 200));
    p.drawPath(shell);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    for (int i = 0; i < 5; ++i)
        p.drawRect(4 + 2 * i, 6, 1, 1);
    for (int i = 0; i < 4; ++i)
        p.drawRect(5 + 2 * i, 9, 1, 1);
}

// A list of three clients, each with a small screen and a line of text.
void drawClientList(QPainter& p)
{
    for (int row = 0; row < 3; ++row) {
        const int y = 1 + row * 5;
        p.setPen(QColor(20, 20, 120));
        p.setBrush(QColor(90, 160, 230));
        p.drawRect(1, y, 4, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 40));
        p.drawRect(7, y + 1, 9, 2);
    }
}

// Three colour swatches: foreground, background, bold.
void drawSwatches(QPainter& p)
{
    const QColor colors[] = {QColor(0, 170, 0), QColor(0, 0, 170), QColor(220, 200, 0)};
    p.setPen(QColor(30, 30, 30));
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colors[i]);
        p.drawRect(1 + i * 5, 4 + (i % 2) * 2, 4, 6);
    }
}

}  // namespace

QIcon toolBarImage(UINT command)
{
    QPixmap image = blankImage(kToolBarImageWidth, kToolBarImageHeight);
    QPainter painter(&image);
    switch (command) {
    case ID_PORT_CONFIGURATION: drawConnector(painter); break;
    case ID_CONNECTIONS: drawClientList(painter); break;
    case ID_COLORS: drawSwatches(painter); break;
    default: return {};
    }
    painter.end();
    return QIcon(image);
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap image = blankImage(size, size);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 60, 110));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
        QPainterPath wave;
        wave.moveTo(3, 12);
        wave.cubicTo(9, 5, 14, 19, 20, 12);
        wave.cubicTo(24, 8, 27, 9, 29, 12);
        p.setPen(QPen(QColor(120, 210, 240), 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        p.setPen(QPen(QColor(230, 230, 230), 2));
        p.setBrush(QColor(170, 180, 200));
        p.drawRect(QRectF(9, 18, 14, 8));
        p.drawLine(QPointF(16, 26), QPointF(16, 30));
        p.end();
        icon.addPixmap(image);
    }
    return icon;
}
