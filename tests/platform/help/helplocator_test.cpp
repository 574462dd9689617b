// Finding the help library: the registered InprocServer32 path, else the file name, else
// nothing for good. Each case has a fresh prefix (registry) and its own locator.
#include "platform/help/helplocator.h"
#include "platform/registry/regkey.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

namespace tidewire::help {
namespace {

constexpr const char* kNoSuchLibrary = "libtidewire_no_such_help.so";

std::string helpLibrary()
{
    return test::builtLibrary(kHelpLibraryFileName);
}

void registerHelpAt(const std::string& path)
{
    RegKey key;
    const std::string subKey = std::string("CLSID\\") + kHelpClassId + "\\InprocServer32";
    ASSERT_EQ(key.create(HKEY_CLASSES_ROOT, subKey.c_str()), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                             static_cast<DWORD>(path.size() + 1)),
              ERROR_SUCCESS);
}

TEST(HelpLocator, TheRegisteredPathIsUsed)
{
    test::TempPrefix prefix;
    registerHelpAt(helpLibrary());
    EXPECT_EQ(registeredHelpLibrary(), helpLibrary());
    HelpLocator locator(kNoSuchLibrary);  // the file name would find nothing: the registry did
    EXPECT_NE(locator.entry(), nullptr);
}

TEST(HelpLocator, WithoutRegistrationTheFileNameIsLoaded)
{
    test::TempPrefix prefix;
    EXPECT_EQ(registeredHelpLibrary(), "");
    HelpLocator locator;
    EXPECT_NE(locator.entry(), nullptr);
}

TEST(HelpLocator, ARegisteredLibraryThatDoesNotLoadFallsBackToTheFileName)
{
    test::TempPrefix prefix;
    registerHelpAt(prefix.file("gone/libtidewire_help.so"));
    HelpLocator locator;
    EXPECT_NE(locator.entry(), nullptr);
}

// A value the platform's 260-byte buffer cannot hold counts as no registration.
TEST(HelpLocator, APathTooLongForTheBufferIsNotTaken)
{
    test::TempPrefix prefix;
    registerHelpAt(std::string(300, '/') + helpLibrary().substr(1));
    EXPECT_EQ(registeredHelpLibrary(), "");
    EXPECT_EQ(HelpLocator(kNoSuchLibrary).entry(), nullptr);
    EXPECT_NE(HelpLocator().entry(), nullptr);
}

TEST(HelpLocator, ALibraryWithoutTheEntryGivesNoHelp)
{
    test::TempPrefix prefix;
    registerHelpAt(TIDEWIRE_NO_ENTRY_LIBRARY);
    EXPECT_EQ(HelpLocator().entry(), nullptr);
}

TEST(HelpLocator, NeitherWayFindsItAndLaterCallsDoNotRetry)
{
    test::TempPrefix prefix;
    HelpLocator locator(kNoSuchLibrary);
    EXPECT_EQ(locator.entry(), nullptr);
    registerHelpAt(helpLibrary());  // now it could be found, but the first look-up holds
    EXPECT_EQ(locator.entry(), nullptr);
    EXPECT_EQ(locator.entry(), nullptr);
    EXPECT_NE(HelpLocator(kNoSuchLibrary).entry(), nullptr);  // a new run would find it
}

TEST(HelpLocator, AFoundEntryStaysTheSame)
{
    test::TempPrefix prefix;
    HelpLocator locator;
    const HtmlHelpFunction first = locator.entry();
    ASSERT_NE(first, nullptr);
    registerHelpAt(prefix.file("elsewhere.so"));
    EXPECT_EQ(locator.entry(), first);
}

}  // namespace
}  // namespace tidewire::help
