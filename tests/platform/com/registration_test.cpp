// A hosted control's self-registration on the real hive: the class, ProgID and type library keys
// it writes, their removal, and a control without a library path refused with nothing written.
#include "platform/com/registration.h"
#include "platform/com/regtext.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

namespace {

using namespace tidewire;
using namespace tidewire::com;

constexpr CLSID kClsid {0x3C1D6B2A, 0x1F40, 0x4E8B, {0x91, 0x2D, 0x5A, 0x07, 0xC3, 0x6E, 0x44, 0x10}};
constexpr GUID kLibid {0x8B2E5F71, 0x0C3A, 0x4D19, {0xA6, 0x4E, 0x13, 0x9F, 0x70, 0x2B, 0xD8, 0x55}};
constexpr IID kIid {0x47D0A9E3, 0x6B15, 0x4C72, {0x8F, 0x30, 0xE2, 0x5C, 0x19, 0x84, 0x6A, 0x07}};

ControlRegistration control(const std::string& path)
{
    return {kClsid, "Test.Control", "Test Control", {kLibid, "1.0", "Test Control Library", path, {{kIid, "_DTest"}}}};
}

// The text of root\key's value, or "<missing>".
std::string text(const std::string& key, const char* valueName = "")
{
    RegKey opened;
    if (opened.open(HKEY_CLASSES_ROOT, key.c_str()) != ERROR_SUCCESS)
        return "<missing>";
    LONG error = 0;
    return readTextValue(opened.get(), valueName, error).value_or("<missing>");
}

bool exists(const std::string& key)
{
    RegKey opened;
    return opened.open(HKEY_CLASSES_ROOT, key.c_str()) == ERROR_SUCCESS;
}

TEST(ControlRegistration, WritesTheClassProgIdAndTypeLibraryAndRemovesThem)
{
    test::TempPrefix prefix;
    ASSERT_EQ(registerControl(control("/opt/test/libtest.so")), S_OK);
    const std::string clsid = "CLSID\\" + guidToString(kClsid);
    EXPECT_EQ(text(clsid), "Test Control");
    EXPECT_EQ(text(clsid + "\\InprocServer32"), "/opt/test/libtest.so");
    EXPECT_EQ(text(clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(text(clsid + "\\ProgID"), "Test.Control");
    EXPECT_TRUE(exists(clsid + "\\Control"));
    EXPECT_EQ(text(clsid + "\\TypeLib"), guidToString(kLibid));
    EXPECT_EQ(text(clsid + "\\Version"), "1.0");
    EXPECT_EQ(text("Test.Control"), "Test Control");
    EXPECT_EQ(text("Test.Control\\CLSID"), guidToString(kClsid));
    EXPECT_EQ(text("TypeLib\\" + guidToString(kLibid) + "\\1.0"), "Test Control Library");
    EXPECT_EQ(text("Interface\\" + guidToString(kIid)), "_DTest");

    ASSERT_EQ(unregisterControl(control("/opt/test/libtest.so")), S_OK);
    for (const std::string& key : {clsid, std::string("Test.Control"), "TypeLib\\" + guidToString(kLibid),
                                   "Interface\\" + guidToString(kIid)})
        EXPECT_FALSE(exists(key)) << key;
}

TEST(ControlRegistration, WithoutALibraryPathNothingIsWritten)
{
    test::TempPrefix prefix;
    EXPECT_EQ(registerControl(control("")), SELFREG_E_CLASS);
    EXPECT_FALSE(exists("CLSID\\" + guidToString(kClsid)));
    EXPECT_FALSE(exists("Test.Control"));
}

}  // namespace
