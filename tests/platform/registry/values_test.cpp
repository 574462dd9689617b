// Values: every type keeps its exact bytes and length, buffers that are too small get the size
// they need, and null or empty names mean the unnamed value.
#include "tests/platform/registry/registrytest.h"

namespace tidewire::test {
namespace {

struct TypedValue {
    const char* label;
    DWORD type;
    std::string data;
};

class ValueRoundTrip : public RegistryTest, public ::testing::WithParamInterface<TypedValue> {};

TEST_P(ValueRoundTrip, KeepsTypeAndExactBytes)
{
    const TypedValue& value = GetParam();
    ASSERT_EQ(setValue(key.get(), "v", value.type, value.data), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExA(key.get(), "v", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, value.type);
    EXPECT_EQ(size, value.data.size());

    // Read through a fresh handle, so the bytes come from the file, not from this connection.
    RegKey again;
    ASSERT_EQ(again.open(HKEY_LOCAL_MACHINE, "Software\\Test"), ERROR_SUCCESS);
    const ReadValue read = readValue(again.get(), "v");
    ASSERT_EQ(read.rc, ERROR_SUCCESS);
    EXPECT_EQ(read.type, value.type);
    EXPECT_EQ(read.data, value.data);

    char name[8];
    DWORD nameSize = sizeof name, enumType = 0;
    std::string enumData(value.data.size() + 4, 'x');
    DWORD enumSize = static_cast<DWORD>(enumData.size());
    ASSERT_EQ(RegEnumValueA(key.get(), 0, name, &nameSize, nullptr, &enumType,
                            reinterpret_cast<BYTE*>(enumData.data()), &enumSize),
              ERROR_SUCCESS);
    EXPECT_EQ(enumType, value.type);
    EXPECT_EQ(enumData.substr(0, enumSize), value.data);
}

TEST_P(ValueRoundTrip, BufferOneByteShortGetsTheSizeNeeded)
{
    const TypedValue& value = GetParam();
    ASSERT_EQ(setValue(key.get(), "v", value.type, value.data), ERROR_SUCCESS);
    // One byte short, or for no bytes a buffer of none, which is enough.
    const DWORD shortSize = value.data.empty() ? 0 : static_cast<DWORD>(value.data.size() - 1);
    std::vector<BYTE> buffer(shortSize + 1);
    DWORD size = shortSize, type = 0;
    EXPECT_EQ(RegQueryValueExA(key.get(), "v", nullptr, &type, buffer.data(), &size),
              value.data.empty() ? ERROR_SUCCESS : ERROR_MORE_DATA);
    EXPECT_EQ(size, value.data.size());
    EXPECT_EQ(type, value.type);
}

void PrintTo(const TypedValue& value, std::ostream* out) { *out << value.label; }

INSTANTIATE_TEST_SUITE_P(
    Types, ValueRoundTrip,
    ::testing::Values(
        TypedValue{"SzWithoutTerminator", REG_SZ, "abc"},
        TypedValue{"SzWithTerminator", REG_SZ, bytes("abc", 4)},
        TypedValue{"SzEmpty", REG_SZ, ""},
        TypedValue{"SzLatin1", REG_SZ, "caf\xe9 \xff"},
        TypedValue{"ExpandSz", REG_EXPAND_SZ, bytes("%HOME%\\x", 9)},
        TypedValue{"MultiSz", REG_MULTI_SZ, bytes("one\0two\0\0", 9)},
        TypedValue{"BinaryWithNuls", REG_BINARY, bytes("\0\x01\0\xff\0", 5)},
        TypedValue{"BinaryEmpty", REG_BINARY, ""},
        TypedValue{"Dword", REG_DWORD, bytes("\x2c\x01\0\0", 4)},
        TypedValue{"DwordOfWrongLength", REG_DWORD, bytes("\x01\x02", 2)},
        TypedValue{"Qword", REG_QWORD, bytes("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        TypedValue{"None", REG_NONE, ""},
        TypedValue{"UnknownType", 0x12345678u, "x"},
        TypedValue{"Large", REG_BINARY, std::string(300000, '\x5a')}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryTest, NullAndEmptyNamesAreTheUnnamedValue)
{
    ASSERT_EQ(setValue(key.get(), nullptr, REG_SZ, "by null"), ERROR_SUCCESS);
    EXPECT_EQ(readValue(key.get(), "").data, "by null");
    ASSERT_EQ(setValue(key.get(), "", REG_SZ, "by empty"), ERROR_SUCCESS);
    EXPECT_EQ(readValue(key.get(), nullptr).data, "by empty");
    EXPECT_EQ(valueNames(key.get()), std::vector<std::string>{""});
    EXPECT_EQ(RegDeleteValueA(key.get(), nullptr), ERROR_SUCCESS);
    EXPECT_EQ(readValue(key.get(), "").rc, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ValueNamesMatchWithoutCaseAndKeepTheirFirstCase)
{
    ASSERT_EQ(setValue(key.get(), "Config Name", REG_SZ, "first"), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "CONFIG NAME", REG_DWORD, bytes("\x07\0\0\0", 4)), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(key.get()), std::vector<std::string>{"Config Name"});
    const ReadValue read = readValue(key.get(), "config name");
    EXPECT_EQ(read.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(read.data, bytes("\x07\0\0\0", 4));
}

TEST_F(RegistryTest, MissingValuesAndBadArguments)
{
    EXPECT_EQ(readValue(key.get(), "absent").rc, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key.get(), "absent"), ERROR_FILE_NOT_FOUND);
    BYTE buffer[4];
    EXPECT_EQ(RegQueryValueExA(key.get(), "absent", nullptr, nullptr, buffer, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key.get(), "v", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key.get(), "v", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(readValue(key.get(), "v").data, "");
    EXPECT_EQ(RegSetValueExA(nullptr, "v", 0, REG_BINARY, buffer, 4), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ValuesOnARootKey)
{
    ASSERT_EQ(setValue(HKEY_CURRENT_USER, "at root", REG_SZ, "x"), ERROR_SUCCESS);
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, "AT ROOT").data, "x");
    EXPECT_EQ(readValue(HKEY_LOCAL_MACHINE, "at root").rc, ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace tidewire::test
