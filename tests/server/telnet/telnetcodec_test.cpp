// The telnet framing in tables: what a client's bytes become (for the device, the answers, the
// COM-PORT commands), the same whole or a byte at a time; device bytes escaped; broken streams.
#include "server/telnet/telnetcodec.h"

#include "tests/server/telnet/bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace telnet {
namespace {

const std::string kWillBinary = bytes({IAC, WILL, optBinary});

struct DecodeCase {
    const char* name;
    std::string input;
    std::string data;
    std::string replies;
    std::vector<std::string> comPort = {};
    bool comPortAgreed = false;
    unsigned breaks = 0;
};

// Every connection starts with the server's offers, as the door sends them.
TelnetInput decodeAll(const std::string& input, bool byteByByte)
{
    TelnetCodec codec;
    codec.opening();
    TelnetInput got;
    const auto* p = reinterpret_cast<const Byte*>(input.data());
    if (byteByByte) {
        for (std::size_t i = 0; i < input.size(); ++i)
            EXPECT_TRUE(codec.decode(p + i, 1, got));
    } else {
        EXPECT_TRUE(codec.decode(p, input.size(), got));
    }
    return got;
}

TEST(TelnetCodec, OpensWithEchoSuppressGoAheadAndBinaryOffered)
{
    TelnetCodec codec;
    EXPECT_EQ(codec.opening(), bytes({IAC, WILL, optEcho, IAC, WILL, optSuppressGoAhead, IAC, DO, optSuppressGoAhead,
                                      IAC, WILL, optBinary, IAC, DO, optBinary}));
}

TEST(TelnetCodec, ClientBytesInTable)
{
    const DecodeCase cases[] = {
        {"plain bytes", "show run", "show run", ""},
        {"IAC IAC is one 0xFF", bytes({'a', IAC, IAC, 'b'}), bytes({'a', 0xFF, 'b'}), ""},
        {"zero bytes reach the device", std::string("a\0b", 3), std::string("a\0b", 3), ""},
        {"CR NUL is the CR of Enter", std::string("ls\r\0x", 5), "ls\rx", ""},
        {"CR LF is the CR of Enter", "ls\r\nx", "ls\rx", ""},
        {"a lone CR stays", "a\rb\r", "a\rb\r", ""},
        {"a binary client's bytes stay as they are", kWillBinary + std::string("a\r\0b\r\n", 6),
         std::string("a\r\0b\r\n", 6), ""},
        {"the answers to our offers need no answer", bytes({IAC, DO, optEcho, IAC, DO, optSuppressGoAhead, IAC, WILL,
                                                            optSuppressGoAhead, IAC, DO, optBinary}),
         "", ""},
        {"NAWS is refused politely and its size ignored",
         bytes({IAC, WILL, optNaws, IAC, SB, optNaws, 0, 80, 0, 24, IAC, SE, 'x'}), "x", bytes({IAC, DONT, optNaws})},
        {"unknown options are refused", bytes({IAC, DO, 24, IAC, WILL, 39}), "", bytes({IAC, WONT, 24, IAC, DONT, 39})},
        {"refusing what is off needs no answer", bytes({IAC, WONT, 24, IAC, DONT, 24}), "", ""},
        {"turning echo off is answered once", bytes({IAC, DO, optEcho, IAC, DONT, optEcho, IAC, DONT, optEcho}), "",
         bytes({IAC, WONT, optEcho})},
        {"commands without meaning on a line", bytes({'a', IAC, NOP, IAC, GA, IAC, AYT, IAC, SE, 'b'}), "ab", ""},
        {"IAC BRK asks for a break", bytes({IAC, BRK, 'z'}), "z", "", {}, false, 1},
        {"COM-PORT taken up both ways", bytes({IAC, WILL, optComPort, IAC, DO, optComPort}), "",
         bytes({IAC, DO, optComPort, IAC, WILL, optComPort}), {}, true},
        {"COM-PORT commands with 0xFF in the value",
         bytes({IAC, SB, optComPort, 1, 0, 0, 0x25, 0x80, IAC, SE, IAC, SB, optComPort, 10, IAC, IAC, IAC, SE, 'q'}), "q",
         "", {bytes({1, 0, 0, 0x25, 0x80}), bytes({10, 0xFF})}},
        {"an empty subnegotiation is ignored", bytes({IAC, SB, optComPort, IAC, SE, 'k'}), "k", ""},
    };
    for (const DecodeCase& c : cases)
        for (bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byteByByte ? ", byte by byte" : ", whole"));
            const TelnetInput got = decodeAll(c.input, byteByByte);
            EXPECT_EQ(got.data, c.data);
            EXPECT_EQ(got.replies, c.replies);
            EXPECT_EQ(got.comPort, c.comPort);
            EXPECT_EQ(got.comPortAgreed, c.comPortAgreed);
            EXPECT_EQ(got.breaks, c.breaks);
        }
}

TEST(TelnetCodec, DeviceBytesHaveTheir0xFFDoubled)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {bytes({0xFF}), bytes({0xFF, 0xFF})},
        {bytes({'a', 0xFF, 'b', 0xFF}), bytes({'a', 0xFF, 0xFF, 'b', 0xFF, 0xFF})},
        {bytes({0xFF, 0xFF}), bytes({0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        TelnetCodec::escape(reinterpret_cast<const Byte*>(c.in.data()), c.in.size(), out);
        EXPECT_EQ(out, "x" + c.out);
    }
    EXPECT_EQ(TelnetCodec::comPortMessage(101, bytes({0, 0, 0xFF, 0})),
              bytes({IAC, SB, optComPort, 101, 0, 0, 0xFF, 0xFF, 0, IAC, SE}));
}

TEST(TelnetCodec, EveryByteValueCrossesABinaryConnectionBothWays)
{
    std::string all;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            all += static_cast<char>(b);
    std::string wire;
    TelnetCodec::escape(reinterpret_cast<const Byte*>(all.data()), all.size(), wire);
    EXPECT_EQ(wire.size(), all.size() + 3);
    const TelnetInput got = decodeAll(kWillBinary + wire, false);
    EXPECT_EQ(got.data, all);
}

TEST(TelnetCodec, BrokenSubnegotiationsBreakTheStream)
{
    const struct {
        const char* name;
        std::string input;
    } cases[] = {
        {"ended by something other than SE", bytes({IAC, SB, optComPort, 1, IAC, 'x'})},
        {"endless", bytes({IAC, SB, optComPort}) + std::string(1 << 20, 'a')},
        {"endless of doubled 0xFF", bytes({IAC, SB, optComPort}) + std::string(2 * TelnetCodec::kMaxSubnegotiation + 2, '\xff')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TelnetCodec codec;
        TelnetInput got;
        const std::string input = "before" + c.input + "after";
        EXPECT_FALSE(codec.decode(reinterpret_cast<const Byte*>(input.data()), input.size(), got));
        EXPECT_EQ(got.data, "before");
    }
    // Just within the limit is a subnegotiation like any other.
    TelnetCodec codec;
    TelnetInput got;
    const std::string longest = bytes({IAC, SB, optComPort, 0}) + std::string(TelnetCodec::kMaxSubnegotiation - 2, 's')
        + bytes({IAC, SE});
    EXPECT_TRUE(codec.decode(reinterpret_cast<const Byte*>(longest.data()), longest.size(), got));
    ASSERT_EQ(got.comPort.size(), 1u);
}

}  // namespace
}  // namespace telnet
