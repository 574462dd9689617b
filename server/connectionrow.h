// ConnectionRow: one live connection as the connection list shows it, for doors whose
// connections are not the engine's clients (the browser door's viewers).
#pragma once

#include "platform/base/wintypes.h"

#include <QString>
#include <cstdint>
#include <ctime>

struct ConnectionRow {
    QString address;
    UINT port = 0;
    std::time_t connected = 0;  // whole seconds of the calendar
    std::uint64_t sent = 0;
    qint64 queued = 0;
    QString types;  // the Types column: typesText, or the door's own word
    std::uint64_t typed = 0;
    QString kind;
    QString sentTip;  // more about what was sent, shown over the Sent cell
};
