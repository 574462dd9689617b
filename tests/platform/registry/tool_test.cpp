// tidewire-reg through the real program: query's tab-separated lines, add's data for each type,
// delete and export, and clear errors with exit code 1 that change nothing.
#include "tests/platform/registry/program.h"
#include "tests/platform/registry/registrytest.h"

#include <fstream>
#include <iterator>

namespace tidewire::test {
namespace {

ProgramResult reg(const std::vector<std::string>& args, const std::string& input = "")
{
    return runProgram(builtProgram("tidewire-reg"), args, input);
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ToolTest : public RegistryTest {};

TEST_F(ToolTest, QueryPrintsOneLinePerValueThenEachSubkeyByFullPath)
{
    ASSERT_EQ(setValue(key.get(), nullptr, REG_SZ, bytes("def", 4)), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "Text", REG_SZ, "abc"), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "Embedded", REG_SZ, bytes("ab\0cd", 5)), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "Expand", REG_EXPAND_SZ, bytes("%HOME%\0", 7)), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "Number", REG_DWORD, bytes("\x2c\x01\0\0", 4)), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "Max", REG_DWORD, "\xff\xff\xff\xff"), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "Bytes", REG_BINARY, bytes("\0\x0a\xff", 3)), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "Empty", REG_BINARY, ""), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "Multi", REG_MULTI_SZ, bytes("one\0two\0\0", 9)), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "Big", REG_QWORD, bytes("\0\0\0\0\x01\0\0\0", 8)),
              ERROR_SUCCESS);
    RegKey child;
    ASSERT_EQ(child.create(key.get(), "Zeta"), ERROR_SUCCESS);
    ASSERT_EQ(child.create(key.get(), "alpha\\below"), ERROR_SUCCESS);

    const ProgramResult result = reg({"query", "HKLM\\Software\\Test"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "(Default)\tREG_SZ\tdef\n"
              "Big\tREG_QWORD\t4294967296\n"
              "Bytes\tREG_BINARY\t000AFF\n"
              "Embedded\tREG_SZ\tab\n"
              "Empty\tREG_BINARY\t\n"
              "Expand\tREG_EXPAND_SZ\t%HOME%\n"
              "Max\tREG_DWORD\t4294967295\n"
              "Multi\tREG_MULTI_SZ\tone\\0two\n"
              "Number\tREG_DWORD\t300\n"
              "Text\tREG_SZ\tabc\n"
              "HKEY_LOCAL_MACHINE\\Software\\Test\\alpha\n"
              "HKEY_LOCAL_MACHINE\\Software\\Test\\Zeta\n");
}

TEST_F(ToolTest, QueryOfAnEmptyKeyPrintsTheKey)
{
    const ProgramResult empty = reg({"query", "HKLM\\Software\\Test"});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out, "HKEY_LOCAL_MACHINE\\Software\\Test\n");
    const ProgramResult emptyRoot = reg({"query", "HKCR"});
    EXPECT_EQ(emptyRoot.exitCode, 0) << emptyRoot.err;
    EXPECT_EQ(emptyRoot.out, "HKEY_CLASSES_ROOT\n");

    // With a subkey (and no values) the subkey's line is the answer, as for any other key.
    RegKey child;
    ASSERT_EQ(child.create(key.get(), "Child"), ERROR_SUCCESS);
    const ProgramResult withChild = reg({"query", "HKLM\\Software\\Test"});
    EXPECT_EQ(withChild.exitCode, 0) << withChild.err;
    EXPECT_EQ(withChild.out, "HKEY_LOCAL_MACHINE\\Software\\Test\\Child\n");
}

struct QueryCase {
    const char* label;
    std::vector<std::string> args;
    std::string out;
};

void PrintTo(const QueryCase& c, std::ostream* out) { *out << c.label; }

class ToolQueryOne : public ToolTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(ToolQueryOne, PrintsTheOneValue)
{
    ASSERT_EQ(setValue(key.get(), "", REG_SZ, bytes("unnamed", 8)), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "Number", REG_DWORD, bytes("\x07\0\0\0", 4)), ERROR_SUCCESS);
    const ProgramResult result = reg(GetParam().args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ToolQueryOne,
    ::testing::Values(
        QueryCase{"ByName", {"query", "HKLM\\Software\\Test", "/v", "Number"}, "Number\tREG_DWORD\t7\n"},
        QueryCase{"LongRootDashOption",
                  {"query", "HKEY_LOCAL_MACHINE\\software\\test\\", "-v", "Number"},
                  "Number\tREG_DWORD\t7\n"},
        QueryCase{"UnnamedByVe", {"query", "hklm\\Software\\Test", "/VE"}, "(Default)\tREG_SZ\tunnamed\n"},
        QueryCase{"UnnamedByEmptyName", {"query", "HKLM\\Software\\Test", "/v", ""},
                  "(Default)\tREG_SZ\tunnamed\n"}),
    [](const auto& info) { return std::string(info.param.label); });

struct AddCase {
    const char* label;
    std::vector<std::string> options;
    const char* valueName;
    DWORD type;
    std::string data;
};

void PrintTo(const AddCase& c, std::ostream* out) { *out << c.label; }

class ToolAdd : public ToolTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(ToolAdd, StoresTheBytesOfTheType)
{
    std::vector<std::string> args{"add", "HKCU\\Software\\New\\Deeper"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const ProgramResult result = reg(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    RegKey created;
    ASSERT_EQ(created.open(HKEY_CURRENT_USER, "Software\\New\\Deeper"), ERROR_SUCCESS);
    const ReadValue read = readValue(created.get(), GetParam().valueName);
    ASSERT_EQ(read.rc, ERROR_SUCCESS);
    EXPECT_EQ(read.type, GetParam().type);
    EXPECT_EQ(read.data, GetParam().data);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ToolAdd,
    ::testing::Values(
        AddCase{"DefaultTypeIsSz", {"/v", "Name", "/d", "hello"}, "Name", REG_SZ, bytes("hello", 6)},
        AddCase{"Sz", {"/v", "Name", "/t", "REG_SZ", "/d", "caf\xe9"}, "Name", REG_SZ, bytes("caf\xe9", 5)},
        AddCase{"SzWithoutData", {"/v", "Name", "/t", "reg_sz"}, "Name", REG_SZ, bytes("", 1)},
        AddCase{"ExpandSz", {"/v", "P", "/t", "REG_EXPAND_SZ", "/d", "%HOME%"}, "P", REG_EXPAND_SZ,
                bytes("%HOME%", 7)},
        AddCase{"Dword", {"/v", "N", "/t", "REG_DWORD", "/d", "300"}, "N", REG_DWORD, bytes("\x2c\x01\0\0", 4)},
        AddCase{"DwordHex", {"/v", "N", "/t", "REG_DWORD", "/d", "0xFFFFFFFF"}, "N", REG_DWORD, "\xff\xff\xff\xff"},
        AddCase{"Qword", {"/v", "Q", "/t", "REG_QWORD", "/d", "4294967296"}, "Q", REG_QWORD,
                bytes("\0\0\0\0\x01\0\0\0", 8)},
        AddCase{"Binary", {"/v", "B", "/t", "REG_BINARY", "/d", "00aFFf"}, "B", REG_BINARY,
                bytes("\0\xaf\xff", 3)},
        AddCase{"MultiSz", {"/v", "M", "/t", "REG_MULTI_SZ", "/d", "one\\0two"}, "M", REG_MULTI_SZ,
                bytes("one\0two\0\0", 9)},
        AddCase{"MultiSzSeparator", {"/v", "M", "/t", "REG_MULTI_SZ", "/s", ",", "/d", "a,b"}, "M",
                REG_MULTI_SZ, bytes("a\0b\0\0", 5)},
        AddCase{"UnnamedByVe", {"/ve", "/d", "x"}, "", REG_SZ, bytes("x", 2)},
        AddCase{"UnnamedWithoutV", {"/t", "REG_DWORD", "/d", "1"}, "", REG_DWORD, bytes("\x01\0\0\0", 4)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolTest, AddWithoutValueOptionsMakesOnlyTheKey)
{
    const ProgramResult result = reg({"add", "HKU\\Some\\Key"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    RegKey created;
    ASSERT_EQ(created.open(HKEY_USERS, "Some\\Key"), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(created.get()), std::vector<std::string>{});
}

struct BadCall {
    const char* label;
    std::vector<std::string> args;
    const char* messagePart;
};

void PrintTo(const BadCall& c, std::ostream* out) { *out << c.label; }

class ToolRefuses : public ToolTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(ToolRefuses, WithExitCodeOneAndAMessageAndChangesNothing)
{
    ASSERT_EQ(setValue(key.get(), "Keep", REG_SZ, "kept"), ERROR_SUCCESS);
    const ProgramResult result = reg(GetParam().args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    // The message follows the question, if one was asked.
    EXPECT_NE(result.err.find(std::string("tidewire-reg: ") + GetParam().messagePart),
              std::string::npos)
        << result.err;
    EXPECT_EQ(subKeyNames(key.get()), std::vector<std::string>{});
    EXPECT_EQ(valueNames(key.get()), std::vector<std::string>{"Keep"});
    EXPECT_EQ(readValue(key.get(), "Keep").data, "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ToolRefuses,
    ::testing::Values(
        BadCall{"MissingKey", {"query", "HKLM\\Software\\Test\\Absent"},
                "HKEY_LOCAL_MACHINE\\Software\\Test\\Absent: The registry key or value does not exist."},
        BadCall{"MissingValue", {"query", "HKLM\\Software\\Test", "/v", "Absent"}, "HKEY_LOCAL_MACHINE\\Software\\Test, value Absent: The registry key or value does not exist."},
        BadCall{"UnknownRoot", {"query", "HKXX\\Software"}, "Invalid key name \"HKXX\\Software\""},
        BadCall{"LeadingBackslash", {"add", "HKLM\\\\Software\\Test\\X", "/f"}, "HKEY_LOCAL_MACHINE\\\\Software\\Test\\X: The registry key name is invalid."},
        BadCall{"DwordNotANumber", {"add", "HKLM\\Software\\Test\\X", "/v", "N", "/t", "REG_DWORD", "/d", "12x"},
                "Invalid REG_DWORD data \"12x\""},
        BadCall{"DwordTooBig", {"add", "HKLM\\Software\\Test", "/v", "N", "/t", "REG_DWORD", "/d", "4294967296"},
                "Invalid REG_DWORD data \"4294967296\""},
        BadCall{"OddHex", {"add", "HKLM\\Software\\Test\\X", "/v", "B", "/t", "REG_BINARY", "/d", "abc"},
                "Invalid REG_BINARY data \"abc\""},
        BadCall{"UnknownType", {"add", "HKLM\\Software\\Test\\X", "/v", "B", "/t", "REG_FOO"},
                "Invalid type \"REG_FOO\""},
        BadCall{"UnknownOption", {"query", "HKLM\\Software\\Test", "/x"}, "Invalid option or argument \"/x\""},
        BadCall{"OptionWithoutValue", {"query", "HKLM\\Software\\Test", "/v"}, "Option /v needs a value"},
        BadCall{"UnknownCommand", {"copy", "HKLM\\Software\\Test"}, "Unknown command \"copy\""},
        BadCall{"DeleteMissingValue", {"delete", "HKLM\\Software\\Test", "/v", "Absent", "/f"}, "HKEY_LOCAL_MACHINE\\Software\\Test, value Absent: "},
        BadCall{"DeleteRoot", {"delete", "HKLM", "/f"}, "HKEY_LOCAL_MACHINE: a root key cannot be deleted"},
        BadCall{"OverwriteWithoutConsent", {"add", "HKLM\\Software\\Test", "/v", "Keep", "/d", "new"}, "The operation was cancelled"},
        BadCall{"DeleteWithoutConsent", {"delete", "HKLM\\Software\\Test", "/v", "Keep"}, "The operation was cancelled"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolTest, AddAndDeleteAskFirstWithoutF)
{
    ASSERT_EQ(setValue(key.get(), "Name", REG_SZ, "old"), ERROR_SUCCESS);
    EXPECT_EQ(reg({"add", "HKLM\\Software\\Test", "/v", "Name", "/d", "new"}, "no\n").exitCode, 1);
    EXPECT_EQ(readValue(key.get(), "Name").data, "old");
    const ProgramResult yes = reg({"add", "HKLM\\Software\\Test", "/v", "Name", "/d", "new"}, "Yes\n");
    EXPECT_EQ(yes.exitCode, 0) << yes.err;
    EXPECT_NE(yes.err.find("overwrite"), std::string::npos);
    EXPECT_EQ(readValue(key.get(), "Name").data, bytes("new", 4));
    EXPECT_EQ(reg({"delete", "HKLM\\Software\\Test"}, "y\n").exitCode, 0);
    RegKey gone;
    EXPECT_EQ(gone.open(HKEY_LOCAL_MACHINE, "Software\\Test"), ERROR_FILE_NOT_FOUND);
}

TEST_F(ToolTest, DeleteRemovesValuesOrTheWholeKey)
{
    for (const char* name : {"", "One", "Two"})
        ASSERT_EQ(setValue(key.get(), name, REG_SZ, "x"), ERROR_SUCCESS);
    RegKey child;
    ASSERT_EQ(child.create(key.get(), "Child\\Grandchild"), ERROR_SUCCESS);

    EXPECT_EQ(reg({"delete", "HKLM\\Software\\Test", "/v", "one", "/f"}).exitCode, 0);
    EXPECT_EQ(valueNames(key.get()), (std::vector<std::string>{"", "Two"}));
    EXPECT_EQ(reg({"delete", "HKLM\\Software\\Test", "/ve", "/f"}).exitCode, 0);
    EXPECT_EQ(valueNames(key.get()), std::vector<std::string>{"Two"});
    ASSERT_EQ(setValue(key.get(), "Three", REG_SZ, "x"), ERROR_SUCCESS);
    EXPECT_EQ(reg({"delete", "HKLM\\Software\\Test", "/va", "/f"}).exitCode, 0);
    EXPECT_EQ(valueNames(key.get()), std::vector<std::string>{});
    EXPECT_EQ(subKeyNames(key.get()), std::vector<std::string>{"Child"});

    EXPECT_EQ(reg({"delete", "HKLM\\Software\\Test", "/f"}).exitCode, 0);
    RegKey software;
    ASSERT_EQ(software.open(HKEY_LOCAL_MACHINE, "Software"), ERROR_SUCCESS);
    EXPECT_EQ(subKeyNames(software.get()), std::vector<std::string>{});
}

TEST_F(ToolTest, ExportWritesTheKeyTreeAsARegFile)
{
    ASSERT_EQ(setValue(key.get(), nullptr, REG_SZ, bytes("C:\\path \"q\"", 12)), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "Number", REG_DWORD, bytes("\x2c\x01\0\0", 4)), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "NoTerminator", REG_SZ, "abc"), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "Bytes", REG_BINARY, bytes("\0\x0a\xff", 3)), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key.get(), "Multi", REG_MULTI_SZ, bytes("a\0b\0\0", 5)), ERROR_SUCCESS);
    RegKey child;
    ASSERT_EQ(child.create(key.get(), "Child"), ERROR_SUCCESS);
    ASSERT_EQ(setValue(child.get(), "Q", REG_QWORD, bytes("\x01\0\0\0\0\0\0\0", 8)), ERROR_SUCCESS);

    const std::string file = prefix.file("out.reg");
    const ProgramResult result = reg({"export", "HKLM\\Software\\Test", file});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fileBytes(file),
              "REGEDIT4\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Test]\r\n"
              "@=\"C:\\\\path \\\"q\\\"\"\r\n"
              "\"Bytes\"=hex:00,0a,ff\r\n"
              "\"Multi\"=hex(7):61,00,62,00,00\r\n"
              "\"NoTerminator\"=hex(1):61,62,63\r\n"
              "\"Number\"=dword:0000012c\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Test\\Child]\r\n"
              "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
              "\r\n");

    // An existing file is replaced only with consent.
    std::ofstream(file, std::ios::binary) << "previous";
    const ProgramResult refused = reg({"export", "HKLM\\Software\\Test", file});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("cancelled; /y does it without asking"), std::string::npos) << refused.err;
    EXPECT_EQ(fileBytes(file), "previous");
    EXPECT_EQ(reg({"export", "HKLM\\Software\\Test", file, "/y"}).exitCode, 0);
    EXPECT_EQ(fileBytes(file).rfind("REGEDIT4\r\n", 0), 0u);
}

TEST(ToolHive, AHiveOnAReadOnlyFileSystemIsQueriedAndWritesAreDenied)
{
    TempPrefix prefix;
    ASSERT_EQ(reg({"add", "HKLM\\Software\\Test", "/v", "Name", "/d", "hello", "/f"}).exitCode, 0);
    const auto query = runProgramWithReadOnlyFolder(prefix.path(), builtProgram("tidewire-reg"),
                                                    {"query", "HKLM\\Software\\Test"});
    if (!query)
        GTEST_SKIP() << "no mount namespace on this machine";
    EXPECT_EQ(query->exitCode, 0) << query->err;
    EXPECT_EQ(query->out, "Name\tREG_SZ\thello\n");
    const auto add = runProgramWithReadOnlyFolder(
        prefix.path(), builtProgram("tidewire-reg"),
        {"add", "HKLM\\Software\\Test", "/v", "Name", "/d", "changed", "/f"});
    ASSERT_TRUE(add);
    EXPECT_EQ(add->exitCode, 1);
    EXPECT_NE(add->err.find("HKEY_LOCAL_MACHINE\\Software\\Test: Access is denied."), std::string::npos)
        << add->err;
    EXPECT_EQ(reg({"query", "HKLM\\Software\\Test"}).out, "Name\tREG_SZ\thello\n");
}

TEST(ToolHive, CorruptHiveIsReportedByFileAndLeftAlone)
{
    TempPrefix prefix;
    const std::string hive = prefix.file("registry.db");
    const std::string junk = "this is not a registry hive\n";
    std::ofstream(hive, std::ios::binary) << junk;
    const ProgramResult result = reg({"add", "HKLM\\Software\\X", "/v", "N", "/d", "x", "/f"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(hive), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("not a database"), std::string::npos) << result.err;
    EXPECT_EQ(fileBytes(hive), junk);
}

}  // namespace
}  // namespace tidewire::test
