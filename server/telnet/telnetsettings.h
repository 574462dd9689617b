// The telnet door's settings, [Telnet] in the instance's server.ini: Port (0, the default, keeps
// the door shut) and RemoteLineControl (0, the default: a client's change of the line is answered
// with the line as it is; 1: the change is made).
#pragma once

#include "platform/base/wintypes.h"

#include <QString>

struct TelnetSettings {
    UINT port = 0;
    bool remoteLineControl = false;
};

// A Port that is no TCP port (not a number, above 65535) keeps the door shut and says so in
// `problem`; the usual settings leave it empty.
TelnetSettings LoadTelnetSettings(QString& problem);
