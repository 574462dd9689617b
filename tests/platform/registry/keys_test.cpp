// Keys: names that match without regard to case and keep their case, creation of whole paths
// with their class, path rules, deletion (single key and tree), handles of deleted keys, and
// enumeration in name order.
#include "tests/platform/registry/registrytest.h"

#include <algorithm>

namespace tidewire::test {
namespace {

std::string keyClass(HKEY parent, DWORD index)
{
    char name[256], cls[256];
    DWORD nameSize = sizeof name, classSize = sizeof cls;
    if (RegEnumKeyExA(parent, index, name, &nameSize, nullptr, cls, &classSize, nullptr) !=
        ERROR_SUCCESS)
        return "<none>";
    return std::string(cls, classSize);
}

struct NameMatch {
    const char* created;
    const char* looked;
    bool matches;
};

void PrintTo(const NameMatch& match, std::ostream* out)
{
    *out << match.created << " / " << match.looked;
}

class KeyNameMatch : public RegistryTest, public ::testing::WithParamInterface<NameMatch> {};

TEST_P(KeyNameMatch, MatchesWithoutCaseAndKeepsCreationCase)
{
    const NameMatch& match = GetParam();
    RegKey created;
    ASSERT_EQ(created.create(key.get(), match.created), ERROR_SUCCESS);
    RegKey opened;
    EXPECT_EQ(opened.open(key.get(), match.looked),
              match.matches ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    DWORD disposition = 0;
    RegKey again;
    ASSERT_EQ(again.create(key.get(), match.looked, "", &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(match.matches ? REG_OPENED_EXISTING_KEY
                                                           : REG_CREATED_NEW_KEY));
    const std::vector<std::string> names = subKeyNames(key.get());
    EXPECT_EQ(names.size(), match.matches ? 1u : 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), match.created), names.end());
}

INSTANTIATE_TEST_SUITE_P(
    Names, KeyNameMatch,
    ::testing::Values(NameMatch{"MixedCase", "mixedcase", true},
                      NameMatch{"MixedCase", "MIXEDCASE", true},
                      NameMatch{"a_b-1", "A_B-1", true},
                      NameMatch{"\xd6konomie", "\xf6KONOMIE", true},    // Ö and ö
                      NameMatch{"\xe0\xfe", "\xc0\xde", true},          // à þ and À Þ
                      NameMatch{"\xf7", "\xd7", false},                 // ÷ and × are no letters
                      NameMatch{"\xff", "\xdf", false},                 // ÿ and ß
                      NameMatch{"ab", "ab ", false},
                      NameMatch{"Name", "Nam", false}));

TEST_F(RegistryTest, CreateMakesEveryMissingKeyWithTheClass)
{
    DWORD disposition = 0;
    RegKey deep;
    ASSERT_EQ(deep.create(key.get(), "One\\Two\\Three", "Brackenford Software Inc.", &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegKey one, two;
    ASSERT_EQ(one.open(key.get(), "one"), ERROR_SUCCESS);
    ASSERT_EQ(two.open(one.get(), "TWO"), ERROR_SUCCESS);
    EXPECT_EQ(keyClass(key.get(), 0), "Brackenford Software Inc.");
    EXPECT_EQ(keyClass(one.get(), 0), "Brackenford Software Inc.");
    EXPECT_EQ(keyClass(two.get(), 0), "Brackenford Software Inc.");

    // Keys that exist keep their class; only the new one gets the new class.
    RegKey four;
    ASSERT_EQ(four.create(key.get(), "One\\Two\\Four", "Other", &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    EXPECT_EQ(keyClass(key.get(), 0), "Brackenford Software Inc.");
    EXPECT_EQ(keyClass(two.get(), 0), "Other");
    EXPECT_EQ(subKeyNames(two.get()), (std::vector<std::string>{"Four", "Three"}));
}

struct PathCase {
    const char* label;
    const char* path;
    LONG result;
};

void PrintTo(const PathCase& path, std::ostream* out) { *out << path.label; }

class KeyPaths : public RegistryTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(KeyPaths, OpenAndCreateFollowThePathRules)
{
    RegKey existing;
    ASSERT_EQ(existing.create(key.get(), "A\\B"), ERROR_SUCCESS);
    const PathCase& path = GetParam();
    RegKey created, opened;
    EXPECT_EQ(created.create(key.get(), path.path), path.result);
    EXPECT_EQ(opened.open(key.get(), path.path), path.result);
    EXPECT_EQ(static_cast<bool>(opened), path.result == ERROR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, KeyPaths,
    ::testing::Values(PathCase{"Plain", "A\\B", ERROR_SUCCESS},
                      PathCase{"TrailingBackslash", "A\\B\\", ERROR_SUCCESS},
                      PathCase{"Empty", "", ERROR_SUCCESS},
                      PathCase{"Null", nullptr, ERROR_SUCCESS},
                      PathCase{"LeadingBackslash", "\\A\\B", ERROR_BADKEY},
                      PathCase{"OnlyBackslash", "\\", ERROR_BADKEY},
                      PathCase{"DoubleBackslash", "A\\\\B", ERROR_BADKEY}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryTest, NamesOfMoreThan255CharactersAreRefused)
{
    const std::string longest(255, 'n'), tooLong(256, 'n');
    RegKey created;
    EXPECT_EQ(created.create(key.get(), longest.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(created.create(key.get(), tooLong.c_str()), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, EmptyPathOpensTheSameKey)
{
    ASSERT_EQ(setValue(key.get(), "v", REG_SZ, "same"), ERROR_SUCCESS);
    RegKey same;
    ASSERT_EQ(same.open(key.get(), ""), ERROR_SUCCESS);
    EXPECT_EQ(readValue(same.get(), "v").data, "same");
}

TEST_F(RegistryTest, DeleteKeyIsRefusedWhileItHasSubkeys)
{
    RegKey child;
    ASSERT_EQ(child.create(key.get(), "Parent\\Child"), ERROR_SUCCESS);
    child.reset();
    EXPECT_EQ(RegDeleteKeyA(key.get(), "Parent"), ERROR_ACCESS_DENIED);
    RegKey stillThere;
    EXPECT_EQ(stillThere.open(key.get(), "Parent\\Child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(key.get(), "parent\\child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(key.get(), "Parent"), ERROR_SUCCESS);
    EXPECT_EQ(subKeyNames(key.get()), std::vector<std::string>{});
}

TEST_F(RegistryTest, DeleteKeyOfMissingKeysAndRoots)
{
    EXPECT_EQ(RegDeleteKeyA(key.get(), "Absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(key.get(), "Absent\\Child"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(key.get(), "\\Absent"), ERROR_BADKEY);
    EXPECT_EQ(RegDeleteKeyA(key.get(), nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeA(HKEY_USERS, nullptr), ERROR_SUCCESS);  // empties, never removes
}

TEST_F(RegistryTest, DeleteTreeRemovesEverythingBelowAndLeavesSiblings)
{
    RegKey created;
    for (const char* path : {"Tree\\A\\A1", "Tree\\A\\A2\\Deep", "Tree\\B", "Sibling"}) {
        ASSERT_EQ(created.create(key.get(), path), ERROR_SUCCESS);
        ASSERT_EQ(setValue(created.get(), "v", REG_SZ, path), ERROR_SUCCESS);
    }
    ASSERT_EQ(RegDeleteTreeA(key.get(), "TREE"), ERROR_SUCCESS);
    RegKey opened;
    EXPECT_EQ(opened.open(key.get(), "Tree"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(subKeyNames(key.get()), std::vector<std::string>{"Sibling"});
    ASSERT_EQ(opened.open(key.get(), "Sibling"), ERROR_SUCCESS);
    EXPECT_EQ(readValue(opened.get(), "v").data, "Sibling");
    EXPECT_EQ(RegDeleteTreeA(key.get(), "Tree"), ERROR_FILE_NOT_FOUND);

    // With no subkey name the key itself stays and is emptied.
    ASSERT_EQ(setValue(key.get(), "top", REG_SZ, "x"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTreeA(key.get(), nullptr), ERROR_SUCCESS);
    EXPECT_EQ(subKeyNames(key.get()), std::vector<std::string>{});
    EXPECT_EQ(valueNames(key.get()), std::vector<std::string>{});
    EXPECT_EQ(setValue(key.get(), "after", REG_SZ, "x"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, HandleOfADeletedKeyReportsItDeleted)
{
    RegKey doomed;
    ASSERT_EQ(doomed.create(key.get(), "Doomed"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyA(key.get(), "Doomed"), ERROR_SUCCESS);
    // A new key of the same name is another key: the old handle stays dead.
    RegKey reborn;
    ASSERT_EQ(reborn.create(key.get(), "Doomed"), ERROR_SUCCESS);

    BYTE buffer[4];
    DWORD size = sizeof buffer;
    char name[16];
    DWORD nameSize = sizeof name;
    RegKey child;
    EXPECT_EQ(setValue(doomed.get(), "v", REG_SZ, "x"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExA(doomed.get(), "v", nullptr, nullptr, buffer, &size),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyExA(doomed.get(), 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(child.create(doomed.get(), "Child"), ERROR_KEY_DELETED);
    EXPECT_EQ(child.open(doomed.get(), ""), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteTreeA(doomed.get(), nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(std::string(tidewireRegLastErrorText()), tidewireRegErrorText(ERROR_KEY_DELETED));
    EXPECT_EQ(RegCloseKey(doomed.get()), ERROR_SUCCESS);
    doomed.release();
    EXPECT_EQ(setValue(reborn.get(), "v", REG_SZ, "x"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, EnumerationIsInNameOrderWithoutCase)
{
    RegKey created;
    for (const char* name : {"charlie", "Alpha", "bravo", "Delta"}) {
        ASSERT_EQ(created.create(key.get(), name), ERROR_SUCCESS);
        ASSERT_EQ(setValue(key.get(), name, REG_SZ, name), ERROR_SUCCESS);
    }
    const std::vector<std::string> expected{"Alpha", "bravo", "charlie", "Delta"};
    EXPECT_EQ(subKeyNames(key.get()), expected);
    EXPECT_EQ(valueNames(key.get()), expected);

    char name[16];
    DWORD size = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(key.get(), 4, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumValueA(key.get(), 4, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    // "charlie" needs 8 characters with its NUL: a buffer of 7 reports the length, 7.
    size = 7;
    EXPECT_EQ(RegEnumKeyExA(key.get(), 2, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    size = 7;
    DWORD dataSize = 0;
    BYTE data[1];
    EXPECT_EQ(RegEnumValueA(key.get(), 2, name, &size, nullptr, nullptr, data, &dataSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 7u);
    size = 8;
    dataSize = 0;
    EXPECT_EQ(RegEnumValueA(key.get(), 2, name, &size, nullptr, nullptr, nullptr, &dataSize),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(name), "charlie");
    EXPECT_EQ(dataSize, 7u);
}

TEST_F(RegistryTest, QueryInfoCountsAndMeasures)
{
    RegKey created;
    ASSERT_EQ(created.create(key.get(), "Short", "cls"), ERROR_SUCCESS);
    ASSERT_EQ(created.create(key.get(), "A Longer Name", "a longer class"), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "v", REG_BINARY, std::string(40, 'b')), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "value name", REG_SZ, "x"), ERROR_SUCCESS);
    DWORD subKeys = 0, maxSubKey = 0, maxClass = 0, values = 0, maxValueName = 0, maxValue = 0;
    char cls[32];
    DWORD classSize = sizeof cls;
    ASSERT_EQ(RegQueryInfoKeyA(key.get(), cls, &classSize, nullptr, &subKeys, &maxSubKey,
                               &maxClass, &values, &maxValueName, &maxValue, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(cls, classSize), "Test Class");
    EXPECT_EQ(subKeys, 2u);
    EXPECT_EQ(maxSubKey, 13u);
    EXPECT_EQ(maxClass, 14u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxValueName, 10u);
    EXPECT_EQ(maxValue, 40u);
}

TEST(RegistryHandles, RootsNeverCloseAndBadHandlesAreRefused)
{
    TempPrefix prefix;
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    const HKEY performanceData = reinterpret_cast<HKEY>(std::uintptr_t{0x80000004u});
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExA(performanceData, "x", 0, KEY_READ, &opened), ERROR_INVALID_HANDLE);
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "x", 0, KEY_READ, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Absent", 0, KEY_READ, &opened),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(opened, nullptr);
}

TEST(RegistryErrorText, KnownCodesHaveTextsAndOthersNone)
{
    for (LONG code : {ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_MORE_DATA,
                      ERROR_BADDB, ERROR_BADKEY, ERROR_CANTOPEN, ERROR_KEY_DELETED, ERROR_BUSY}) {
        ASSERT_NE(tidewireRegErrorText(code), nullptr) << code;
        EXPECT_NE(std::string(tidewireRegErrorText(code)), "") << code;
    }
    EXPECT_EQ(tidewireRegErrorText(12345), nullptr);
}

}  // namespace
}  // namespace tidewire::test
