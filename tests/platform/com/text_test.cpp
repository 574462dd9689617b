// GUID text form, BSTR layout and the ISO-8859-1 conversions.
#include "platform/com/bstr.h"
#include "platform/com/guid.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace tidewire::com;

namespace {

constexpr GUID kSample {0xD52E0711, 0x7E07, 0x11D2, {0xBD, 0x45, 0x00, 0x60, 0x67, 0x32, 0x45, 0x44}};

TEST(GuidText, WritesUpperCaseBracedForm)
{
    EXPECT_EQ(guidToString(kSample), "{D52E0711-7E07-11D2-BD45-006067324544}");
    OLECHAR wide[39];
    ASSERT_EQ(StringFromGUID2(kSample, wide, 39), 39);
    EXPECT_EQ(std::u16string(wide), u"{D52E0711-7E07-11D2-BD45-006067324544}");
    EXPECT_EQ(StringFromGUID2(kSample, wide, 38), 0) << "no room for the NUL";
}

TEST(GuidText, ReadsEitherCaseBack)
{
    IID iid {};
    ASSERT_EQ(IIDFromString(u"{d52e0711-7e07-11d2-bd45-006067324544}", &iid), S_OK);
    EXPECT_EQ(iid, kSample);
    CLSID clsid {};
    ASSERT_EQ(CLSIDFromString(u"{D52E0711-7E07-11D2-BD45-006067324544}", &clsid), S_OK);
    EXPECT_EQ(clsid, kSample);
}

TEST(GuidText, RefusesMalformedTexts)
{
    for (const char* text : {"", "{}", "D52E0711-7E07-11D2-BD45-006067324544",
                             "{D52E0711-7E07-11D2-BD45-00606732454}", "{D52E0711-7E07-11D2-BD45-0060673245440}",
                             "{D52E0711_7E07-11D2-BD45-006067324544}", "{G52E0711-7E07-11D2-BD45-006067324544}",
                             "{D52E0711-7E07-11D2-BD4-5006067324544}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(guidFromString(text));
        IID iid {};
        EXPECT_EQ(IIDFromString(wideFromAnsi(text).c_str(), &iid), E_INVALIDARG);
    }
}

TEST(Bstr, CarriesByteLengthBeforeAndNulAfter)
{
    BSTR s = SysAllocString(u"abc");
    ASSERT_NE(s, nullptr);
    std::uint32_t prefix = 0;
    std::memcpy(&prefix, reinterpret_cast<const char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    EXPECT_EQ(s[3], u'\0');
    SysFreeString(s);
}

TEST(Bstr, LengthsAndNulls)
{
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    BStr embedded = BStr::adopt(SysAllocStringLen(u"a\0b", 3));
    EXPECT_EQ(embedded.length(), 3u);
    EXPECT_EQ(ansiFromBstr(embedded.get()), std::string("a\0b", 3));
    EXPECT_EQ(ansiTextFromBstr(embedded.get()), "a");
    BStr odd = BStr::adopt(SysAllocStringByteLen("xyz", 3));
    EXPECT_EQ(SysStringByteLen(odd.get()), 3u);
    EXPECT_EQ(SysStringLen(odd.get()), 1u);
    EXPECT_EQ(std::memcmp(odd.get(), "xyz\0", 4), 0);
    BStr zeroed = BStr::adopt(SysAllocStringLen(nullptr, 4));
    EXPECT_EQ(zeroed.length(), 4u);
    EXPECT_EQ(zeroed.get()[0], u'\0');
}

TEST(Bstr, ReAllocReplacesText)
{
    BSTR s = SysAllocString(u"old");
    ASSERT_TRUE(SysReAllocString(&s, u"newer"));
    EXPECT_EQ(std::u16string(s), u"newer");
    SysFreeString(s);
}

TEST(AnsiCodePage, AllByteValuesRoundTripThroughBstr)
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    BStr wide(std::string_view(bytes.data(), bytes.size()));
    ASSERT_EQ(wide.length(), 256u);
    for (int b = 0; b < 256; ++b)
        ASSERT_EQ(wide.get()[b], static_cast<char16_t>(b)) << "byte " << b << " is its own character";
    EXPECT_EQ(wide.ansi(), bytes);
}

TEST(AnsiCodePage, CharactersBeyondLatin1BecomeQuestionMarks)
{
    EXPECT_EQ(ansiFromWide(u"A\u00FF\u0100\u20AC"), "A\xFF??");
}

}  // namespace
