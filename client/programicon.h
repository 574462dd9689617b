// The drawn pictures of the client: the program icon (128) and the four toolbar buttons (128).
#pragma once

#include <QIcon>

QIcon programIcon();
// The toolbar button picture (17 x 15 pixels) of command `id`: connect, disconnect, server info
// or colours.
QIcon toolbarButton(unsigned id);
