// Which program holds a TCP port, for the words of a listener that could not be had.
#pragma once

#include "platform/base/wintypes.h"

#include <QString>

// The program listening on TCP port `port`, as "name (pid N)", found as `ss -ltnp` finds it (from
// /proc); empty when none is found, as for another user's program without the right to see it.
QString ListenerHolder(UINT port);
