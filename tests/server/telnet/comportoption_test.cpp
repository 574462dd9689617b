// The COM-PORT answers in tables, against a line kept in memory that takes a change only when
// remote line control is allowed, as the door's line does; what the line refuses (7 data bits,
// say) is answered with what it kept.
#include "server/telnet/comportoption.h"

#include "tests/server/telnet/bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace telnet {
namespace {

std::string answer(int command, std::initializer_list<int> value)
{
    return TelnetCodec::comPortMessage(static_cast<Byte>(command), bytes(value));
}

class MemoryLine : public ComPortLine {
public:
    bool remoteControl = false;
    tidewire::LineSettings line;  // 9600 8N1, no flow control
    bool dtrOn = true, rtsOn = true, breakIsOn = false, suspended = false;
    Byte lines = 0;
    Byte purged = 0;

    tidewire::LineSettings lineInUse() const override { return line; }
    void changeLine(const tidewire::LineSettings& wanted) override
    {
        if (!remoteControl)
            return;
        line = wanted;
        if (line.dataBits != 8)
            line.dataBits = 8;  // like a pseudo-terminal
    }
    void setDtr(bool on) override { dtrOn = remoteControl ? on : dtrOn; }
    void setRts(bool on) override { rtsOn = remoteControl ? on : rtsOn; }
    bool dtr() const override { return dtrOn; }
    bool rts() const override { return rtsOn; }
    void setBreak(bool on) override { breakIsOn = on; }
    bool breakOn() const override { return breakIsOn; }
    Byte modemLines() const override { return lines; }
    Byte lineState() const override { return lsHoldingEmpty | lsShiftEmpty; }
    void purge(Byte which) override { purged = which; }
    void suspendOutput(bool on) override { suspended = on; }
    std::string signature() const override { return "Tidewire COM1"; }
};

struct Case {
    const char* name;
    std::string command;
    std::string reply;
    bool remoteControl = false;
};

TEST(ComPortOption, AnswersInTable)
{
    const Case cases[] = {
        {"signature asked", bytes({cpSignature}), TelnetCodec::comPortMessage(100, "Tidewire COM1")},
        {"the client's own signature", bytes({cpSignature, 'p', 'y'}), ""},
        {"baud rate asked", bytes({cpSetBaudRate, 0, 0, 0, 0}), answer(101, {0, 0, 0x25, 0x80})},
        {"baud rate refused", bytes({cpSetBaudRate, 0, 1, 0xC2, 0}), answer(101, {0, 0, 0x25, 0x80})},
        {"baud rate taken", bytes({cpSetBaudRate, 0, 1, 0xC2, 0}), answer(101, {0, 1, 0xC2, 0}), true},
        {"baud rate too short", bytes({cpSetBaudRate, 0, 1}), "", true},
        {"data size asked", bytes({cpSetDataSize, 0}), answer(102, {8})},
        {"data size the line keeps", bytes({cpSetDataSize, 7}), answer(102, {8}), true},
        {"data size out of range", bytes({cpSetDataSize, 9}), answer(102, {8}), true},
        {"parity refused", bytes({cpSetParity, 3}), answer(103, {1})},
        {"parity taken", bytes({cpSetParity, 3}), answer(103, {3}), true},
        {"parity space taken", bytes({cpSetParity, 5}), answer(103, {5}), true},
        {"stop size refused", bytes({cpSetStopSize, 2}), answer(104, {1})},
        {"two stop bits taken", bytes({cpSetStopSize, 2}), answer(104, {2}), true},
        {"one and a half taken", bytes({cpSetStopSize, 3}), answer(104, {3}), true},
        {"flow asked", bytes({cpSetControl, 0}), answer(105, {1})},
        {"hardware flow refused", bytes({cpSetControl, 3}), answer(105, {1})},
        {"hardware flow taken", bytes({cpSetControl, 3}), answer(105, {3}), true},
        {"XON/XOFF inbound taken", bytes({cpSetControl, 15}), answer(105, {15}), true},
        {"inbound flow asked", bytes({cpSetControl, 13}), answer(105, {14})},
        {"DSR flow the line lacks", bytes({cpSetControl, 19}), answer(105, {1}), true},
        {"break on", bytes({cpSetControl, 5}), answer(105, {5})},
        {"break asked", bytes({cpSetControl, 4}), answer(105, {6})},
        {"DTR asked", bytes({cpSetControl, 7}), answer(105, {8})},
        {"DTR off refused", bytes({cpSetControl, 9}), answer(105, {8})},
        {"DTR off taken", bytes({cpSetControl, 9}), answer(105, {9}), true},
        {"RTS off taken", bytes({cpSetControl, 12}), answer(105, {12}), true},
        {"RTS asked", bytes({cpSetControl, 10}), answer(105, {11})},
        {"an unknown control", bytes({cpSetControl, 99}), ""},
        {"line state with the default mask", bytes({cpNotifyLineState}), answer(106, {0})},
        {"modem state asked", bytes({cpNotifyModemState}), answer(107, {0})},
        {"suspend needs no answer", bytes({cpFlowControlSuspend}), ""},
        {"line state mask", bytes({cpSetLineStateMask, 0x60}), answer(110, {0x60})},
        {"modem state mask", bytes({cpSetModemStateMask, 0xF0}), answer(111, {0xF0})},
        {"purge both", bytes({cpPurgeData, 3}), answer(112, {3})},
        {"purge of nothing", bytes({cpPurgeData, 4}), ""},
        {"an unknown command", bytes({99, 1}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryLine line;
        line.remoteControl = c.remoteControl;
        ComPortOption option(line);
        std::string replies;
        option.handle(c.command, replies);
        EXPECT_EQ(replies, c.reply);
    }
}

TEST(ComPortOption, CommandsReachTheLine)
{
    MemoryLine line;
    ComPortOption option(line);
    std::string replies;
    option.handle(bytes({cpSetControl, 5}), replies);
    EXPECT_TRUE(line.breakIsOn);
    option.handle(bytes({cpSetControl, 6}), replies);
    EXPECT_FALSE(line.breakIsOn);
    option.handle(bytes({cpPurgeData, 1}), replies);
    EXPECT_EQ(line.purged, 1);
    option.handle(bytes({cpFlowControlSuspend}), replies);
    EXPECT_TRUE(line.suspended);
    option.handle(bytes({cpFlowControlResume}), replies);
    EXPECT_FALSE(line.suspended);
    // Refused, the line is as it was.
    option.handle(bytes({cpSetBaudRate, 0, 1, 0xC2, 0}), replies);
    option.handle(bytes({cpSetStopSize, 2}), replies);
    EXPECT_EQ(line.line.baudRate, 9600u);
    EXPECT_EQ(line.line.stopBits, 0);
}

TEST(ComPortOption, ModemStateIsNotifiedWhenItChangesUnderTheMask)
{
    MemoryLine line;
    line.lines = msCts | msDsr;
    ComPortOption option(line);
    std::string out;
    option.notifyModemState(out);  // the first report always goes
    EXPECT_EQ(out, answer(107, {msCts | msDsr}));
    out.clear();
    option.notifyModemState(out);
    EXPECT_EQ(out, "");  // nothing changed
    line.lines = msDsr | msCd | msRing;
    option.notifyModemState(out);
    EXPECT_EQ(out, answer(107, {msDsr | msCd | msRing | msCtsChange | msCdChange}));
    out.clear();
    line.lines = msDsr | msCd;
    option.notifyModemState(out);
    EXPECT_EQ(out, answer(107, {msDsr | msCd | msRingTrailing}));
    out.clear();
    // Changes outside the mask are not told; asked for, the state comes all the same.
    std::string ignored;
    option.handle(bytes({cpSetModemStateMask, msCd}), ignored);
    line.lines = msCd;
    option.notifyModemState(out);
    EXPECT_EQ(out, "");
    option.handle(bytes({cpNotifyModemState}), out);
    EXPECT_EQ(out, answer(107, {msCd}));
}

}  // namespace
}  // namespace telnet
