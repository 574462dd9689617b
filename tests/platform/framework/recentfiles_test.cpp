// The recent-file list against the real hive of a fresh prefix.
#include "platform/framework/recentfiles.h"
#include "platform/registry/registry.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

namespace {

const char* const kKey = "Software\\Local AppWizard-Generated Applications\\BKVT100Serv\\Recent File List";

bool keyExists(const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

tidewire::RecentFileList serverList()
{
    return {QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("BKVT100Serv"), 4};
}

TEST(RecentFileList, KeepsTheNewestEntriesFirstAcrossASaveAndALoad)
{
    tidewire::test::TempPrefix prefix;
    tidewire::RecentFileList list = serverList();
    ASSERT_TRUE(list.load());
    for (const char* path : {"/a", "/b", "/c", "/d", "/b", "/e"})
        list.add(QString::fromLatin1(path));
    ASSERT_TRUE(list.save());

    tidewire::RecentFileList reloaded = serverList();
    ASSERT_TRUE(reloaded.load());
    EXPECT_EQ(reloaded.entries(), (QStringList {"/e", "/b", "/d", "/c"}));

    char text[16] = {};
    DWORD size = sizeof text;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "File1", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_STREQ(text, "/e");
}

TEST(RecentFileList, AnEmptyListWritesNothing)
{
    tidewire::test::TempPrefix prefix;
    tidewire::RecentFileList list = serverList();
    ASSERT_TRUE(list.load());
    EXPECT_TRUE(list.entries().isEmpty());
    ASSERT_TRUE(list.save());
    EXPECT_FALSE(keyExists("Software\\Local AppWizard-Generated Applications"));
}

}  // namespace
