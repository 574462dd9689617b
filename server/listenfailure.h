// Which program holds a TCP port, for the words of a listener that could not be had.
#pragma once

#include "platform/base/wintypes.h"

#include <QString>

// The program listening on TCP port `port`, as "name (pid N)" from `ss -ltnp`; empty when ss is
// missing, says nothing in time, or shows no program (one of another user's, without the right
// to see it).
QString ListenerHolder(UINT port);
