// The telnet framing of one connection of the telnet door, in both directions: 0xFF doubled,
// commands taken out of the client's stream, the options negotiated, and the subnegotiations of
// the COM-PORT option handed on whole. Plain C++, no sockets: a connection feeds it bytes and
// sends what it gives back.
//
// The server offers BINARY both ways, SUPPRESS-GO-AHEAD both ways and ECHO (the device echoes, so
// `telnet` neither echoes locally nor buffers lines), agrees to COM-PORT-OPTION, and refuses every
// other option (NAWS among them) with the usual DONT/WONT. From a client that does not send
// binary, CR NUL and CR LF arrive as the CR a serial terminal sends for Enter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace telnet {

using Byte = std::uint8_t;

enum : Byte {
    SE = 240, NOP = 241, DM = 242, BRK = 243, IP = 244, AO = 245, AYT = 246, EC = 247, EL = 248,
    GA = 249, SB = 250, WILL = 251, WONT = 252, DO = 253, DONT = 254, IAC = 255,
};

enum : Byte { optBinary = 0, optEcho = 1, optSuppressGoAhead = 3, optNaws = 31, optComPort = 44 };

// What one batch of client bytes held.
struct TelnetInput {
    std::string data;                  // for the device
    std::string replies;               // for the client, framed
    std::vector<std::string> comPort;  // each COM-PORT subnegotiation: its command byte, then its value
    bool comPortAgreed = false;        // the client has just taken the COM-PORT option up
    unsigned breaks = 0;               // IAC BRK
    void clear();
};

class TelnetCodec {
public:
    // A subnegotiation longer than this breaks the stream (no real option needs a tenth of it).
    static constexpr std::size_t kMaxSubnegotiation = 4096;

    // The server's offers, sent once when the connection opens.
    std::string opening();

    // Takes `n` client bytes into `input` (appending). False when the stream is broken: a
    // subnegotiation that grows past the limit or ends with anything but IAC SE. The
    // connection is then to be dropped; nothing after the fault is taken.
    bool decode(const Byte* bytes, std::size_t n, TelnetInput& input);

    // Device bytes for the client: `n` bytes appended to `out` with every 0xFF doubled.
    static void escape(const Byte* bytes, std::size_t n, std::string& out);
    // A subnegotiation of the COM-PORT option: IAC SB 44, the command, the value (0xFF doubled),
    // IAC SE.
    static std::string comPortMessage(Byte command, const std::string& value);

    bool clientSendsBinary() const { return m_him[optBinary].on; }
    bool comPortAgreed() const { return m_him[optComPort].on; }
    bool isOn(Byte option, bool ours) const { return (ours ? m_us : m_him)[option].on; }

private:
    enum class State { Data, CarriageReturn, Command, Option, SubOption, Sub, SubCommand };
    struct OptionState {
        bool on = false;
        bool asked = false;  // we asked and wait for the answer
    };

    void negotiate(Byte verb, Byte option, TelnetInput& input);
    void ask(Byte verb, Byte option, std::string& out);
    static bool weSupport(Byte option);
    static bool clientMay(Byte option);
    void endSubnegotiation(TelnetInput& input);

    State m_state = State::Data;
    Byte m_verb = 0;
    std::string m_sub;  // the current subnegotiation: its option byte, then its bytes
    OptionState m_us[256];
    OptionState m_him[256];
};

}  // namespace telnet
