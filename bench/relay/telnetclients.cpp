// Telnet for the bench's clients: commands dropped, 0xFF undoubled, the options a binary client
// wants agreed (BINARY, SUPPRESS-GO-AHEAD, ECHO from the relay), every other one refused.
#include "bench/relay/telnetclients.h"

#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace bench {

namespace {

constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr unsigned char BINARY = 0, ECHO = 1, SGA = 3;

bool wanted(unsigned char option) { return option == BINARY || option == SGA || option == ECHO; }

}  // namespace

// Each agreement is answered once, so two ends that both confirm never loop.
void TelnetSession::answer(unsigned char verb, unsigned char option, std::string& out)
{
    const bool askedOfUs = verb == DO || verb == DONT;
    bool& agreed = m_agreed[askedOfUs ? 0 : 1][option];
    const bool yes = (verb == DO || verb == WILL) && wanted(option) && !(askedOfUs && option == ECHO);
    if (yes == agreed && (verb == DONT || verb == WONT || agreed))
        return;
    agreed = yes;
    out += static_cast<char>(IAC);
    out += static_cast<char>(askedOfUs ? (yes ? WILL : WONT) : (yes ? DO : DONT));
    out += static_cast<char>(option);
}

ssize_t TelnetSession::decode(int fd, char* data, ssize_t n)
{
    std::string answers;
    ssize_t kept = 0;
    for (ssize_t i = 0; i < n; ++i) {
        if (m_state == State::Data) {  // a run of data up to the next IAC, moved down at once
            const void* found = std::memchr(data + i, IAC, static_cast<std::size_t>(n - i));
            const ssize_t end = found ? static_cast<const char*>(found) - data : n;
            if (kept != i)
                std::memmove(data + kept, data + i, static_cast<std::size_t>(end - i));
            kept += end - i;
            i = end;
            if (i < n)
                m_state = State::Command;
            continue;
        }
        const auto byte = static_cast<unsigned char>(data[i]);
        switch (m_state) {
        case State::Data:
            break;
        case State::Command:
            m_state = State::Data;
            if (byte == IAC)
                data[kept++] = static_cast<char>(byte);
            else if (byte == SB)
                m_state = State::Subnegotiation;
            else if (byte >= WILL && byte <= DONT) {
                m_verb = byte;
                m_state = State::Option;
            }
            break;
        case State::Option:
            answer(m_verb, byte, answers);
            m_state = State::Data;
            break;
        case State::Subnegotiation:
            if (byte == IAC)
                m_state = State::SubnegotiationCommand;
            break;
        case State::SubnegotiationCommand:
            m_state = byte == SE ? State::Data : State::Subnegotiation;
            break;
        }
    }
    if (!answers.empty())
        send(fd, answers.data(), answers.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return kept;
}

bool receiveProbe(int fd, TelnetSession* telnet, char expected, int timeoutMs)
{
    pollfd p {fd, POLLIN, 0};
    char byte = 0;
    for (;;) {
        p.revents = 0;
        if (poll(&p, 1, timeoutMs) <= 0 || recv(fd, &byte, 1, 0) != 1)
            return false;
        if (!telnet || telnet->decode(fd, &byte, 1) == 1)
            return byte == expected;
    }
}

}  // namespace bench
