// The telnet state machine and the option negotiation (each side's state, answering only what
// changes it, so two agreeing ends never loop).
#include "server/telnet/telnetcodec.h"

#include <cstring>
#include <utility>

namespace telnet {

void TelnetInput::clear()
{
    data.clear();
    replies.clear();
    comPort.clear();
    comPortAgreed = false;
    breaks = 0;
}

bool TelnetCodec::weSupport(Byte option)
{
    return option == optBinary || option == optEcho || option == optSuppressGoAhead || option == optComPort;
}

bool TelnetCodec::clientMay(Byte option)
{
    return option == optBinary || option == optSuppressGoAhead || option == optComPort;
}

void TelnetCodec::ask(Byte verb, Byte option, std::string& out)
{
    OptionState& state = (verb == WILL || verb == WONT ? m_us : m_him)[option];
    state.asked = true;
    out += static_cast<char>(IAC);
    out += static_cast<char>(verb);
    out += static_cast<char>(option);
}

std::string TelnetCodec::opening()
{
    std::string out;
    ask(WILL, optEcho, out);
    ask(WILL, optSuppressGoAhead, out);
    ask(DO, optSuppressGoAhead, out);
    ask(WILL, optBinary, out);
    ask(DO, optBinary, out);
    return out;
}

void TelnetCodec::negotiate(Byte verb, Byte option, TelnetInput& input)
{
    const bool aboutUs = verb == DO || verb == DONT;
    const bool wanted = verb == WILL || verb == DO;
    OptionState& state = (aboutUs ? m_us : m_him)[option];
    const bool supported = aboutUs ? weSupport(option) : clientMay(option);
    const Byte yes = aboutUs ? WILL : DO;
    const Byte no = aboutUs ? WONT : DONT;
    const bool asked = std::exchange(state.asked, false);
    Byte answer = 0;
    if (wanted && supported) {
        if (!state.on && !asked)
            answer = yes;
        if (!state.on && !aboutUs && option == optComPort)
            input.comPortAgreed = true;
        state.on = true;
    } else if (wanted) {
        answer = no;  // NAWS and every other option we don't have
    } else {
        if (state.on && !asked)
            answer = no;
        state.on = false;
    }
    if (answer != 0) {
        input.replies += static_cast<char>(IAC);
        input.replies += static_cast<char>(answer);
        input.replies += static_cast<char>(option);
    }
}

void TelnetCodec::endSubnegotiation(TelnetInput& input)
{
    // The COM-PORT option's commands go on; NAWS and anything else is ignored.
    if (m_sub.size() >= 2 && static_cast<Byte>(m_sub[0]) == optComPort)
        input.comPort.push_back(m_sub.substr(1));
    m_sub.clear();
}

bool TelnetCodec::decode(const Byte* bytes, std::size_t n, TelnetInput& input)
{
    for (std::size_t i = 0; i < n; ++i) {
        const Byte b = bytes[i];
        switch (m_state) {
        case State::CarriageReturn:
            m_state = State::Data;
            if (b == 0x00 || b == '\n')
                continue;  // the CR already went to the device
            [[fallthrough]];
        case State::Data:
            if (b == IAC) {
                m_state = State::Command;
            } else {
                // Runs of plain bytes are copied at once: the usual case, and the fast one.
                const Byte* run = bytes + i;
                const Byte* end = bytes + n;
                const Byte* stop = static_cast<const Byte*>(std::memchr(run, IAC, static_cast<std::size_t>(end - run)));
                if (!stop)
                    stop = end;
                if (!clientSendsBinary()) {
                    const auto* cr = static_cast<const Byte*>(std::memchr(run, '\r', static_cast<std::size_t>(stop - run)));
                    if (cr) {
                        stop = cr + 1;
                        m_state = State::CarriageReturn;
                    }
                }
                input.data.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(stop - run));
                i = static_cast<std::size_t>(stop - bytes) - 1;
            }
            break;
        case State::Command:
            m_state = State::Data;
            if (b == IAC)
                input.data += static_cast<char>(IAC);
            else if (b == WILL || b == WONT || b == DO || b == DONT) {
                m_verb = b;
                m_state = State::Option;
            } else if (b == SB)
                m_state = State::SubOption;
            else if (b == BRK)
                ++input.breaks;
            // NOP, GA, DM, IP, AO, AYT, EC, EL and a stray SE mean nothing on a serial line.
            break;
        case State::Option:
            negotiate(m_verb, b, input);
            m_state = State::Data;
            break;
        case State::SubOption:
            m_sub.assign(1, static_cast<char>(b));
            m_state = State::Sub;
            break;
        case State::Sub:
            if (b == IAC)
                m_state = State::SubCommand;
            else if (m_sub.size() >= kMaxSubnegotiation)
                return false;
            else
                m_sub += static_cast<char>(b);
            break;
        case State::SubCommand:
            if (b == SE) {
                endSubnegotiation(input);
                m_state = State::Data;
            } else if (b == IAC && m_sub.size() < kMaxSubnegotiation) {
                m_sub += static_cast<char>(IAC);
                m_state = State::Sub;
            } else {
                return false;
            }
            break;
        }
    }
    return true;
}

void TelnetCodec::escape(const Byte* bytes, std::size_t n, std::string& out)
{
    const Byte* const end = bytes + n;
    for (const Byte* run = bytes; run < end;) {
        const auto* ff = static_cast<const Byte*>(std::memchr(run, IAC, static_cast<std::size_t>(end - run)));
        const Byte* stop = ff ? ff + 1 : end;
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(stop - run));
        if (ff)
            out += static_cast<char>(IAC);
        run = stop;
    }
}

std::string TelnetCodec::comPortMessage(Byte command, const std::string& value)
{
    std::string out {static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(optComPort),
                     static_cast<char>(command)};
    escape(reinterpret_cast<const Byte*>(value.data()), value.size(), out);
    out += static_cast<char>(IAC);
    out += static_cast<char>(SE);
    return out;
}

}  // namespace telnet
