// The message texts for result codes and the three rules callers apply to them.
#include "platform/com/errortext.h"

#include <gtest/gtest.h>

using tidewire::com::comErrorText;
using tidewire::com::systemMessageText;

namespace {

struct ErrorTextCase {
    std::uint32_t code;
    const char* shown;
};

TEST(ComErrorText, FollowsTheThreeRules)
{
    const ErrorTextCase cases[] = {
        // System text, final CR LF removed.
        {0x80004005u, "Unspecified error"},
        {0x80040154u, "Class not registered"},
        {0x800401F0u, "CoInitialize has not been called."},
        {0x8007007Eu, "The specified module could not be found."},
        {0x80070002u, "The system cannot find the file specified."},
        {0x80020009u, "Exception occurred."},
        // No system text, in the IDispatch range: the code minus 0x80040200.
        {0x80040201u, "IDispatch error #1"},
        {0x80040300u, "IDispatch error #256"},
        {0x8004FFFFu, "IDispatch error #65023"},
        // Neither: upper-case hexadecimal.
        {0x80040200u, "Unknown error 0x80040200"},
        {0x80050000u, "Unknown error 0x80050000"},
        {0x8007FFFFu, "Unknown error 0x8007FFFF"},
        {0xC00D1234u, "Unknown error 0xC00D1234"},
    };
    for (const ErrorTextCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(comErrorText(static_cast<HRESULT>(c.code)), c.shown);
    }
}

TEST(SystemMessageText, EndsInCarriageReturnLineFeed)
{
    for (std::uint32_t code : {0x80004005u, 0x80040154u, 0x800700EAu, 0x2u, 0x3F1u}) {
        const std::string text = systemMessageText(static_cast<HRESULT>(code));
        ASSERT_GE(text.size(), 3u) << code;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << code;
    }
    EXPECT_EQ(systemMessageText(static_cast<HRESULT>(0x80040201u)), "");
}

TEST(FormatMessage, CopiesTheSystemTextOrGivesZero)
{
    char buffer[256];
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   0x80004005u, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, sizeof buffer, nullptr);
    EXPECT_EQ(std::string(buffer, n), "Unspecified error\r\n");
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x80040201u, 0, buffer, sizeof buffer, nullptr), 0u);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x80004005u, 0, buffer, 5, nullptr), 0u)
        << "too small a buffer";
}

}  // namespace
