// The serial exception's texts and help contexts, and the order in which error flags become codes.
#include "server/serial/serialcommexception.h"
#include "server/serial/serialportfile.h"
#include "tests/server/serial/serialtestkit.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(SerialException, TextAndHelpContextFollowTheCode)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "No Error"},
        {1, "COM3:\nThe selected COM port is either not supported\nor is being used by another "
            "application.\nPlease select another port."},
        {2, "COM3:\nBreak Detect !"},
        {3, "COM3:\nRx Timeout !"},
        {7, "COM3:\nFrame Error !"},
        {8, "COM3:\nParity Error !"},
        {9, "COM3:\nOverrun Error !"},
        {10, "COM3:\nRx Buffer Overflow !"},
        {11, "COM3:\nTx Buffer Full !"},
        {13, "COM3:\nI/O Error !"},
        {14, "COM3:\nMode Error ! (request mode not supported)"},
    };
    for (const auto& c : cases) {
        const COXSerialCommException e(c.code, "COM3");
        char buffer[256];
        UINT context = 0;
        ASSERT_TRUE(e.GetErrorMessage(buffer, sizeof buffer, &context));
        EXPECT_STREQ(c.text, buffer);
        EXPECT_EQ(23210u + static_cast<UINT>(c.code), context);
        EXPECT_STREQ(c.text, e.what());
        EXPECT_EQ(tidewire::FileException::generic, e.m_cause);
        EXPECT_EQ(-1, e.m_lOsError);
    }
}

TEST(SerialException, WithoutANameItSaysUnknownName)
{
    EXPECT_EQ("Unknown Name:\nBreak Detect !", COXSerialCommException(2).errorText());
}

TEST(SerialException, CodeZeroWithAFailureNamesIt)
{
    const COXSerialCommException e(0, "COM1", "Writing to the port timed out after 3 of 9 bytes.");
    EXPECT_EQ(0, e.m_nSerialCode);
    EXPECT_EQ("COM1:\nWriting to the port timed out after 3 of 9 bytes.", e.errorText());
}

TEST(SerialException, MessageIsCutToTheCallersBuffer)
{
    const COXSerialCommException e(13, "COM1");
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_TRUE(e.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ("COM1:\nI", buffer);
    EXPECT_FALSE(e.GetErrorMessage(buffer, 0));
}

TEST(SerialException, ReportErrorShowsTheTextWithTheGivenIcon)
{
    serialtest::BoxRecorder boxes;
    COXSerialCommException(9, "COM2").ReportError(MB_OK | MB_ICONERROR);
    ASSERT_EQ(1u, boxes.count());
    EXPECT_EQ("COM2:\nOverrun Error !", boxes.boxes()[0].text);
    EXPECT_EQ(MB_OK | MB_ICONERROR, boxes.boxes()[0].type);
}

TEST(ErrorClassification, FirstFlagInTheStatedOrderWins)
{
    const struct {
        DWORD flags;
        int code;
    } cases[] = {
        {0, 0},
        {CE_RXPARITY | CE_OVERRUN | CE_FRAME | CE_BREAK | CE_IOE | CE_MODE | CE_RXOVER | CE_TXFULL, 8},
        {CE_OVERRUN | CE_FRAME | CE_BREAK | CE_IOE | CE_MODE | CE_RXOVER | CE_TXFULL, 9},
        {CE_FRAME | CE_BREAK | CE_IOE | CE_MODE | CE_RXOVER | CE_TXFULL, 7},
        {CE_BREAK | CE_IOE | CE_MODE | CE_RXOVER | CE_TXFULL, 2},
        {CE_IOE | CE_MODE | CE_RXOVER | CE_TXFULL, 13},
        {CE_MODE | CE_RXOVER | CE_TXFULL, 14},
        {CE_RXOVER | CE_TXFULL, 10},
        {CE_TXFULL, 11},
        {0x0020 | 0x0040, 0},  // flags with no code of their own
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, ClassifyCommErrors(c.flags)) << std::hex << c.flags;
}

}  // namespace
