// The receive drain: what the socket control has waiting goes to the screen in reads sized by the
// count the control reports, every 0x00 dropped, in order. One notification drains one round of at
// most kRoundBytes or kRoundTime: a server that sends faster than the screen takes it would keep
// an unbounded drain going and starve every command, repaint and the end signal. What is left
// waits in the socket, and the control reports it again once the event loop has had its turn.
#pragma once

#include "components/host/skt.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

inline constexpr std::size_t kRoundBytes = 64 * 1024;
inline constexpr std::chrono::milliseconds kRoundTime {10};

// One round: reads until nothing waits, a read fails, `keepGoing` says stop (a box shown by an
// error inside a read runs the event loop, so the connection may have ended meanwhile) or the
// round's budget is spent. Each read's bytes, without 0x00, go to `write` when any are left.
// Returns the bytes read.
std::size_t drainReceiveRound(tidewire::host::CSkt& socket, const std::function<void(const std::string&)>& write,
                              const std::function<bool()>& keepGoing);
