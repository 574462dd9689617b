// The measurements, each run against one started relay. Every figure comes with what was
// verified: a client's bytes count only when all of them matched the stream.
#pragma once

#include "bench/relay/clients.h"
#include "bench/relay/relays.h"

#include <cstdint>
#include <memory>
#include <string>

namespace bench {

// The pty alone: the harness writing, one reader on the slave; MB/s (0 when bytes went wrong).
double measurePtyAlone(double seconds);

struct Throughput {
    int clients = 0;
    std::uint64_t fed = 0;     // pattern bytes written to the pty
    int intact = 0;            // clients that received exactly those bytes
    int dropped = 0;           // clients the relay closed
    int corrupt = 0;           // clients with wrong, missing or extra bytes
    double aggregateMBps = 0;  // intact clients' bytes per second, until the last one had all
    double relayCpuPercent = 0;
};
// Clients reached through the relay: connected in batches, sync bytes sent until each batch has
// received one (30 s at most per batch).
std::unique_ptr<ClientPool> reachAll(Relay& relay, int count);

// Feeds the pattern at full speed for feedSeconds to clients reached by reachAll.
Throughput measureThroughput(Relay& relay, ClientPool& pool, double feedSeconds);

struct Latency {
    int samples = 0;
    int lost = 0;
    double p50us = 0, p99us = 0;
};
// One-byte probes on a quiet line to a client connected after `others` reading ones (so it is
// served last), each timed from the device's write to its arrival.
Latency measureLatency(Relay& relay, int probes, int others = 0);

struct Trickle {
    int clients = 0;
    std::uint64_t fed = 0;
    int intact = 0;            // clients that received every byte, in order
    double relayCpuPercent = 0;
    double p50us = 0, p99us = 0;  // device write to arrival, at the client served last
    int lost = 0;              // bytes that client never got
};
// Single bytes at `perSecond` (115200 baud: 11520 a second) for `seconds`, to the clients of
// `pool` (reached, all at the same pattern offset): the relay's CPU, and each byte's latency to
// the pool's last client.
Trickle measureTrickle(Relay& relay, ClientPool& pool, double perSecond, double seconds);

struct Burst {
    int clients = 0, served = 0;
    double seconds = 0;        // from the first connect until every client had a first byte
};
Burst measureBurst(Relay& relay, int clients);

struct Idle {
    int clients = 0, served = 0;
    long rssEmptyKiB = 0, rssFullKiB = 0;
    double cpuPercent = 0;     // of one core, over the idle seconds, with the clients connected
    double kibPerClient() const { return clients ? double(rssFullKiB - rssEmptyKiB) / clients : 0; }
};
// RSS with the reached clients against rssEmptyKiB (taken before they came), and CPU while idle.
Idle measureIdle(Relay& relay, ClientPool& pool, long rssEmptyKiB, double seconds);

struct Stall {
    std::uint64_t fed = 0;
    double nineMBpsEach = 0;     // what each of the nine readers got per second while it was fed
    double nineShareOfFeed = 0;  // the nine's bytes at the feed's end, as a share of what was fed
    int nineIntact = 0;
    bool tenthDropped = false;
    std::uint64_t tenthReceived = 0;
    bool tenthIntact = false;
};
Stall measureStall(Relay& relay, double feedSeconds);

}  // namespace bench
