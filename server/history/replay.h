// Replay to late joiners: a client accepted while it is on first receives the server terminal's
// screen as VT220 output (optionally after the last lines of its history), then the live stream.
// The settings live in the instance's server.ini, [Replay] Screen (0 = off, the wire as ever)
// and HistoryLines (0).
#pragma once

#include <string_view>

class CClientSocket;

struct ReplaySettings {
    bool screen = false;
    int historyLines = 0;  // 0 .. kMaxReplayHistory
};

inline constexpr int kMaxReplayHistory = 10000;

// A missing or damaged value is its default; HistoryLines past the limit is the limit.
ReplaySettings LoadReplaySettings();
// False when server.ini could not be written.
bool SaveReplayScreen(bool on);

// Sends `snapshot` to a client just accepted, ahead of anything else: what the connection does
// not take at once waits in its send buffer. False when the send buffer cannot hold the rest
// (the client must then not be served: its stream would have a hole).
bool SendReplay(CClientSocket& client, std::string_view snapshot);
