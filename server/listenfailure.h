// Why the server could not listen: a socket error in words, and which program holds a TCP port.
#pragma once

#include "platform/base/wintypes.h"

#include <QString>

// The system's reason for a socket error code (WSAE...), with the code: "Address already in use
// (10048)".
QString SocketErrorText(int code);

// The program listening on TCP port `port`, as "name (pid N)" from `ss -ltnp`; empty when ss is
// missing, says nothing in time, or shows no program (one of another user's, without the right
// to see it).
QString ListenerHolder(UINT port);
