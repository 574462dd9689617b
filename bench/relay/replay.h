// Replay to late joiners under a burst: a screen is put on the server's terminal, then many
// clients connect at once and each must receive that screen's snapshot whole, byte for byte.
#pragma once

#include "bench/relay/relays.h"

#include <cstddef>

namespace bench {

struct ReplayBurst {
    int clients = 0;
    int served = 0;              // clients that received the whole snapshot, exactly
    int wrong = 0;               // clients whose first bytes were not the snapshot
    std::size_t snapshotBytes = 0;
    double seconds = 0;          // from the first connect until the last served client had it all
};

// Writes a screen of text with attributes to the device, learns its snapshot from one client
// (the same bytes twice in a row: the server has parsed it all), then connects `clients` at once.
ReplayBurst measureReplayBurst(Relay& relay, int clients, double allowedSeconds = 15);

}  // namespace bench
