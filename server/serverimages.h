// The server's drawn images: bitmap 128 (the toolbar's three 17x15 buttons) and icon 128 (a
// serial plug under a tide wave, the program's icon and the About box's).
#pragma once

#include "platform/base/wintypes.h"

#include <QIcon>

constexpr int kToolBarImageWidth = 17;
constexpr int kToolBarImageHeight = 15;

// The button image of command 32771, 32772 or 32774; a null icon for any other.
QIcon toolBarImage(UINT command);
QIcon programIcon();
