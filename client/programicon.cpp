// Icon and toolbar buttons, drawn with QPainter so that the program carries no image files.
#include "client/programicon.h"

#include "client/clientstrings.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kButtonWidth = 17;
constexpr int kButtonHeight = 15;

QPixmap blank(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Two plugs: joined for connect, apart with a gap for disconnect.
void drawPlugs(QPainter& p, bool joined)
{
    const int gap = joined ? 0 : 3;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 96, 160));
    p.drawRect(1, 5, 6 - gap, 5);
    p.drawRect(10 + gap, 5, 6 - gap, 5);
    p.setPen(QPen(QColor(0, 96, 160), 1));
    p.drawLine(7 - gap, 6, 9 + gap - (joined ? 0 : 2), 6);
    p.drawLine(7 - gap, 8, 9 + gap - (joined ? 0 : 2), 8);
    if (!joined) {
        p.setPen(QPen(QColor(192, 0, 0), 1));
        p.drawLine(8, 2, 8, 12);
    }
}

// A small monitor with a network line under it.
void drawServer(QPainter& p)
{
    p.setPen(QColor(64, 64, 64));
    p.setBrush(QColor(220, 220, 220));
    p.drawRect(3, 1, 10, 8);
    p.setBrush(QColor(0, 0, 0));
    p.drawRect(5, 3, 6, 4);
    p.drawLine(8, 10, 8, 12);
    p.drawLine(2, 13, 14, 13);
}

// Four colour squares.
void drawColours(QPainter& p)
{
    p.setPen(Qt::NoPen);
    const QColor colours[] {QColor(255, 0, 0), QColor(0, 192, 0), QColor(0, 0, 255), QColor(255, 255, 0)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        p.drawRect(2 + (i % 2) * 7, 1 + (i / 2) * 7, 6, 6);
    }
}

}  // namespace

QIcon programIcon()
{
    QPixmap pixmap = blank(32, 32);
    QPainter p(&pixmap);
    p.setPen(QColor(32, 32, 32));
    p.setBrush(QColor(0, 0, 0));
    p.drawRoundedRect(2, 3, 28, 21, 3, 3);
    p.setPen(QColor(0, 224, 0));
    p.setFont(QFont(QStringLiteral("Monospace"), 7));
    p.drawText(QRect(4, 5, 24, 17), Qt::AlignLeft | Qt::AlignTop, QStringLiteral(">_"));
    p.setPen(QColor(64, 64, 64));
    p.drawLine(16, 24, 16, 28);
    p.drawLine(8, 28, 24, 28);
    return QIcon(pixmap);
}

QIcon toolbarButton(unsigned id)
{
    QPixmap pixmap = blank(kButtonWidth, kButtonHeight);
    QPainter p(&pixmap);
    switch (id) {
    case ID_FILE_CONNECT: drawPlugs(p, true); break;
    case ID_FILE_DISCONNECT: drawPlugs(p, false); break;
    case ID_TCPIP_SERVERINFO: drawServer(p); break;
    case ID_OPTIONS_COLORS: drawColours(p); break;
    default: break;
    }
    return QIcon(pixmap);
}
