// ClientTyping: whether one client's keys reach the device, and how many did. The server's
// policy decides for its address; the operator may decide otherwise for the connection, until it
// closes. A client that may not type is a watcher: what it sends is read (so the flooding rule
// holds for it too) and discarded, except 0x17, the redraw request every client sends on
// connecting, which always passes.
#pragma once

#include "platform/base/wintypes.h"

#include <QString>
#include <cstdint>

class CSerialPortFile;

enum class TypingOverride { None, Allow, Watch };

struct ClientTyping {
    bool policyAllows = true;                         // the policy's answer for the client's address
    TypingOverride override = TypingOverride::None;   // the operator's, for this connection
    std::uint64_t typed = 0;                          // bytes of this client that went to the port

    bool mayType() const
    {
        return override == TypingOverride::None ? policyAllows : override == TypingOverride::Allow;
    }
};

// The connection list's "Types": "yes" (may type), "0x17 only" (a watcher whose 0x17 went
// through) or "no" (a watcher of which nothing went through).
QString typesText(const ClientTyping& typing);

// Writes to `port` what of block[0..length) the client may type: all of it, or only its 0x17
// bytes. Counts what was written; a write that fails throws before counting (the caller keeps
// the block for the next try).
void writeTyped(ClientTyping& typing, CSerialPortFile& port, const BYTE* block, DWORD length);
