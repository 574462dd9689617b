// The bench's side of telnet, for relays that serve their clients through a telnet door (the
// server's [Telnet] listener, ser2net's telnet(rfc2217) accepter): each connection's bytes freed
// of telnet's commands, 0xFF undoubled, and the peer's offers answered as a plain binary client
// answers them, so what is left is the device's stream exactly.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace bench {

class TelnetSession {
public:
    // Decodes `n` received bytes in place and sends on `fd` what the negotiation asks; returns how
    // many data bytes are left at the front of `data` (0 when the read held commands only).
    ssize_t decode(int fd, char* data, ssize_t n);

private:
    enum class State { Data, Command, Option, Subnegotiation, SubnegotiationCommand };
    void answer(unsigned char verb, unsigned char option, std::string& out);

    State m_state = State::Data;
    unsigned char m_verb = 0;
    bool m_agreed[2][256] = {};  // [0] what we will do, [1] what we asked the peer to do
};

// One data byte from a connection through the relay (raw, or decoded by `telnet` when given),
// within `timeoutMs`: true when it came and is `expected`.
bool receiveProbe(int fd, TelnetSession* telnet, char expected, int timeoutMs);

}  // namespace bench
