// The server's five registered window messages, by their exact names. The ids are registered once,
// when the program loads (main calls serverMessages() before the application object runs).
#pragma once

#include "platform/base/wintypes.h"

struct ServerMessages {
    UINT serialData;     // "Brackenford Serial port received data": reader thread -> engine
    UINT clientConnect;  // "Brackenford Client is trying to make a connection": listener -> engine
    UINT clientData;     // "Brackenford Client received data": client socket -> engine
    UINT clientClose;    // "Brackenford Client requesting to close connection": client -> engine
    UINT serverStarted;  // "Brackenford server started": engine Start -> view
};

const ServerMessages& serverMessages();
