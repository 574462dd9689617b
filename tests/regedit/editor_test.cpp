// The registry editor's methods through the real component, registered into a fresh prefix and
// created by CoCreateInstance from the registry, as the client does.
#include "platform/registry/regkey.h"
#include "tests/regedit/harness.h"
#include "tests/support/support.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace tidewire;
using namespace tidewire::com;
using namespace tidewire::test;

namespace {

constexpr const char* kMakerKey = "Software\\Brackenford Software Inc.";

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(registerComponent());
        HRESULT hr = E_FAIL;
        m_editor = createEditor(hr);
        ASSERT_EQ(hr, S_OK);
        ASSERT_TRUE(m_editor);
    }
    void TearDown() override { m_editor.reset(); }

    // Writes a value below the maker's key straight through the registry.
    static void storeRaw(const std::string& path, const char* name, DWORD type, const std::string& bytes)
    {
        RegKey key;
        ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, (std::string(kMakerKey) + "\\" + path).c_str()), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key.get(), name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
    }

    TempPrefix m_prefix;
    Apartment m_apartment;
    ComPtr<IBKRegistryEditor> m_editor;
};

// A BSTR argument; nullopt is a null BSTR.
BStr arg(std::optional<std::string> text)
{
    return text ? BStr(std::string_view(*text)) : BStr();
}

struct ReadCase {
    const char* label;
    std::function<void(IBKRegistryEditor&)> write;  // what the case stores first
    std::string path;
    std::optional<std::string> valueName;
    HRESULT result;
    LONG type;
    LONG size;
    std::optional<std::string> text;  // nullopt: a null string comes back
};

HRESULT addString(IBKRegistryEditor& e, std::optional<std::string> path, std::optional<std::string> name, std::string value)
{
    return e.AddStringToRegistry(arg(path).get(), arg(name).get(), arg(value).get());
}

TEST_F(EditorTest, ReadsBackWhatWasStored)
{
    const std::string latin1 = "caf\xE9 \xA0\xFF";
    const std::string longest(2048, 'x');
    const ReadCase cases[] = {
        {"string", [](auto& e) { EXPECT_EQ(addString(e, "BKVT100Client", "IP Address", "abc"), S_OK); },
         "BKVT100Client", "IP Address", S_OK, REG_SZ, 3, "abc"},
        {"dword", [](auto& e) { EXPECT_EQ(e.AddDwordToRegistry(arg("BKVT100Client").get(), arg("KeyGuard").get(), 300), S_OK); },
         "BKVT100Client", "KeyGuard", S_OK, REG_DWORD, 4, "300"},
        {"negative dword", [](auto& e) { EXPECT_EQ(e.AddDwordToRegistry(arg("K").get(), arg("n").get(), -5), S_OK); },
         "K", "n", S_OK, REG_DWORD, 4, "-5"},
        {"null name writes, empty name reads the unnamed value",
         [](auto& e) { EXPECT_EQ(addString(e, "K", std::nullopt, "unnamed"), S_OK); },
         "K", "", S_OK, REG_SZ, 7, "unnamed"},
        {"empty name writes, null name reads the unnamed value",
         [](auto& e) { EXPECT_EQ(addString(e, "K", "", "blank"), S_OK); },
         "K", std::nullopt, S_OK, REG_SZ, 5, "blank"},
        {"leading backslash on the read", [](auto& e) { EXPECT_EQ(addString(e, "A\\B", "v", "x"), S_OK); },
         "\\A\\B", "v", S_OK, REG_SZ, 1, "x"},
        {"leading backslash on the write", [](auto& e) { EXPECT_EQ(addString(e, "\\C", "v", "y"), S_OK); },
         "C", "v", S_OK, REG_SZ, 1, "y"},
        {"leading backslash on a dword write", [](auto& e) { EXPECT_EQ(e.AddDwordToRegistry(arg("\\D").get(), arg("v").get(), 7), S_OK); },
         "D", "v", S_OK, REG_DWORD, 4, "7"},
        {"ISO-8859-1 text, one byte a character", [&](auto& e) { EXPECT_EQ(addString(e, "K", "l", latin1), S_OK); },
         "K", "l", S_OK, REG_SZ, static_cast<LONG>(latin1.size()), latin1},
        {"stored string stops at its first NUL", [](auto&) { storeRaw("K", "nul", REG_SZ, std::string("ab\0cd", 5)); },
         "K", "nul", S_OK, REG_SZ, 5, "ab"},
        {"2048 bytes fit", [&](auto&) { storeRaw("K", "full", REG_SZ, longest); },
         "K", "full", S_OK, REG_SZ, 2048, longest},
        {"more than 2048 bytes", [&](auto&) { storeRaw("K", "big", REG_SZ, longest + "y"); },
         "K", "big", E_FAIL, -1, -1, "untouched"},
        {"binary value", [](auto&) { storeRaw("K", "bin", REG_BINARY, std::string("\x01\x00\xFF", 3)); },
         "K", "bin", S_OK, REG_BINARY, 3, std::nullopt},
        {"missing value", [](auto&) { storeRaw("K", "other", REG_SZ, "z"); },
         "K", "absent", E_FAIL, -1, -1, "untouched"},
        {"missing key", [](auto&) {}, "Nowhere", "v", E_FAIL, -1, -1, "untouched"},
        {"two leading backslashes are one too many", [](auto& e) { EXPECT_EQ(addString(e, "K", "v", "x"), S_OK); },
         "\\\\K", "v", E_FAIL, -1, -1, "untouched"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        c.write(*m_editor.get());
        LONG type = -1, size = -1;
        BStr text("untouched");
        BSTR out = text.get();
        EXPECT_EQ(m_editor->GetRegistryValue(arg(c.path).get(), arg(c.valueName).get(), &type, &size, &out), c.result);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
        if (out != text.get())
            text.reset(out);  // a new string: ours to free
        if (c.text)
            EXPECT_EQ(text.ansi(), *c.text);
        else
            EXPECT_EQ(out, nullptr);
    }
}

TEST_F(EditorTest, StringsAreStoredWithoutTerminatorInKeysOfTheMakersClass)
{
    ASSERT_EQ(addString(*m_editor.get(), "New\\Deep", "v", "abc"), S_OK);
    RegKey key;
    ASSERT_EQ(key.open(HKEY_LOCAL_MACHINE, (std::string(kMakerKey) + "\\New\\Deep").c_str(), KEY_READ), ERROR_SUCCESS);
    BYTE data[16] = {};
    DWORD type = 0, size = sizeof data;
    ASSERT_EQ(RegQueryValueExA(key.get(), "v", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 3u);
    for (const char* path : {"Software\\Brackenford Software Inc.", "Software\\Brackenford Software Inc.\\New",
                             "Software\\Brackenford Software Inc.\\New\\Deep"}) {
        SCOPED_TRACE(path);
        RegKey k;
        ASSERT_EQ(k.open(HKEY_LOCAL_MACHINE, path, KEY_READ), ERROR_SUCCESS);
        char keyClass[64] = {};
        DWORD classSize = sizeof keyClass;
        ASSERT_EQ(RegQueryInfoKeyA(k.get(), keyClass, &classSize, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_STREQ(keyClass, "Brackenford Software Inc.");
    }
}

struct DeleteCase {
    const char* label;
    std::optional<std::string> path;
    std::optional<std::string> subKey;
    HRESULT result;
};

TEST_F(EditorTest, DeletesSingleKeysOnly)
{
    const DeleteCase cases[] = {
        {"existing key", "Tree", "Leaf1", S_OK},
        {"leading backslashes on both", "\\Tree", "\\Leaf2", S_OK},
        {"key that does not exist", "Tree", "Leaf1", E_FAIL},
        {"key under a missing path", "NoSuchPath", "Leaf3", E_FAIL},
        {"key that has subkeys", "", "Tree", E_FAIL},
        {"null path is the maker's key", std::nullopt, "Solo", S_OK},
    };
    for (const char* path : {"Tree\\Leaf1", "Tree\\Leaf2", "Tree\\Leaf3", "Solo"})
        ASSERT_EQ(addString(*m_editor.get(), path, "v", "1"), S_OK);
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(m_editor->DeleteFromRegistry(arg(c.path).get(), arg(c.subKey).get()), c.result);
    }
    LONG type = 0, size = 0;
    BStr text;
    EXPECT_EQ(m_editor->GetRegistryValue(arg("Tree\\Leaf3").get(), arg("v").get(), &type, &size, text.out()), S_OK)
        << "the key that had subkeys kept them";
    EXPECT_EQ(m_editor->GetRegistryValue(arg("Solo").get(), arg("v").get(), &type, &size, text.out()), E_FAIL);
}

TEST_F(EditorTest, ObjectsCreatedAnewSeeEachOthersWrites)
{
    ASSERT_EQ(addString(*m_editor.get(), "BKVT100Client", "Config Name", "BKVT100ConfigClient"), S_OK);
    m_editor.reset();
    HRESULT hr = E_FAIL;
    ComPtr<IBKRegistryEditor> second = createEditor(hr);
    ASSERT_EQ(hr, S_OK);
    LONG type = 0, size = 0;
    BStr text;
    ASSERT_EQ(second->GetRegistryValue(arg("BKVT100Client").get(), arg("Config Name").get(), &type, &size, text.out()), S_OK);
    EXPECT_EQ(text.ansi(), "BKVT100ConfigClient");
}

TEST_F(EditorTest, AnswersItsThreeInterfacesOnly)
{
    for (const IID& iid : {IID_IUnknown, IID_IDispatch, IID_IBKRegistryEditor}) {
        ComPtr<IUnknown> other;
        EXPECT_EQ(m_editor.queryInterface(iid, other), S_OK);
        EXPECT_TRUE(other);
    }
    ComPtr<IUnknown> none;
    EXPECT_EQ(m_editor.queryInterface(IID_IClassFactory, none), E_NOINTERFACE);
    ComPtr<IUnknown> a, b;
    ASSERT_EQ(m_editor.queryInterface(IID_IUnknown, a), S_OK);
    ASSERT_EQ(m_editor.queryInterface(IID_IDispatch, b), S_OK);
    ComPtr<IUnknown> c;
    ASSERT_EQ(b.queryInterface(IID_IUnknown, c), S_OK);
    EXPECT_EQ(a.get(), c.get()) << "one identity";
}

}  // namespace
