// What the server's status bar says about its state, and the short form of a port's line.
#include "server/enginereport.h"
#include "server/serial/serialcommconfig.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineState, TheStatusTextSaysHowTheServerStands)
{
    const struct {
        EngineState state;
        const char* text;
    } cases[] = {
        {{"COM1", "115200 8N1", true, false, 0, true, 5023, 3},
         "COM1 115200 8N1, listening on 5023, 3 clients"},
        {{"COM1", "9600 8N1", true, false, 0, true, 5023, 1}, "COM1 9600 8N1, listening on 5023, 1 client"},
        {{"COM2", "9600 7E2", true, false, 0, true, 5023, 0}, "COM2 9600 7E2, listening on 5023, 0 clients"},
        {{"COM1", "9600 8N1", false, false, 0, false, 5023, 0}, "COM1 not open: not listening"},
        {{"COM1", "9600 8N1", false, false, 0, false, 5023, 2},
         "COM1 not open: not listening, 2 clients still connected"},
        {{"COM3", "9600 8N1", false, true, 4, false, 5023, 1},
         "COM3 not open (device lost, 4 tries to reopen it): not listening, 1 client still connected"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeEngineState(c.state).toStdString(), c.text);
}

TEST(EngineState, ALineIsRateDataBitsParityLetterStopBits)
{
    const struct {
        DWORD baud;
        BYTE dataBits, parity, stopBits;
        const char* text;
    } cases[] = {
        {9600, 8, 0, 0, "9600 8N1"},   {115200, 7, 1, 2, "115200 7O2"}, {300, 5, 2, 1, "300 5E1.5"},
        {19200, 8, 3, 0, "19200 8M1"}, {256000, 6, 4, 2, "256000 6S2"}, {9600, 8, 9, 0, "9600 8?1"},
    };
    for (const auto& c : cases) {
        COXSerialCommConfig config;
        config.m_nBaudRate = c.baud;
        config.m_nDataBits = c.dataBits;
        config.m_nParity = c.parity;
        config.m_nStopBits = c.stopBits;
        EXPECT_EQ(config.LineText().toStdString(), c.text);
    }
}

}  // namespace
