// The browser door under load: 100 WebSocket viewers of our own (a minimal client: the handshake,
// then server frames read and counted) on BKVT100Serv-web while the device streams 10 MB/s,
// against the same server with 100 raw clients at the same rate. Figures: the server's CPU in
// both and their ratio; the bytes each viewer gets a second against 30 full frames a second; the
// time from a page's HTTP GET to its first full frame, for pages opened during the stream.
#pragma once

#include "bench/relay/relays.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

constexpr unsigned kWebPort = 8023;

struct WebFigure {
    const char* name;
    const char* unit;
    bool lowerIsBetter;
};
const std::vector<WebFigure>& webFigures();

// server.ini for BKVT100Serv-web: the door on kWebPort of 127.0.0.1, with a fresh token.
std::string webServerIni();

// Both runs on `relay` (BKVT100Serv-web), each streaming for `seconds`; every figure of
// webFigures() into `results`, each line of what was measured to `say`.
void runWebViewers(Relay& relay, double seconds, std::map<std::string, double>& results,
                   const std::function<void(const std::string&)>& say);

}  // namespace bench
