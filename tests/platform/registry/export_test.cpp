// tidewire-reg export and what it finds at FILE: a regular file is replaced whole, a symlink is
// written through to its file, a device, FIFO or folder is refused with its reason and left as it
// was; names holding control characters are written escaped, one record per line.
#include "tests/platform/registry/program.h"
#include "tests/platform/registry/registrytest.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace tidewire::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExported =
    "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Test]\r\n\"Name\"=\"value\"\r\n\r\n";

ProgramResult exportTo(const std::string& file)
{
    return runProgram(builtProgram("tidewire-reg"), {"export", "HKLM\\Software\\Test", file, "/y"});
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TargetCase {
    const char* label;
    // Makes what stands at FILE in `folder`; returns FILE.
    std::function<std::string(const std::string& folder)> make;
    const char* errPart;  // "" when the export succeeds
    // What holds afterwards, with `folder`.
    std::function<void(const std::string& folder)> check;
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.label; }

class ExportTarget : public RegistryTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ExportTarget, IsWrittenOrRefusedWithItsReason)
{
    ASSERT_EQ(setValue(key.get(), "Name", REG_SZ, bytes("value", 6)), ERROR_SUCCESS);
    const std::string folder = prefix.file("out");
    fs::create_directory(folder);
    const std::string file = GetParam().make(folder);
    const ProgramResult result = exportTo(file);
    if (*GetParam().errPart == '\0') {
        EXPECT_EQ(result.exitCode, 0) << result.err;
    } else {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(GetParam().errPart), std::string::npos) << result.err;
    }
    GetParam().check(folder);
    EXPECT_FALSE(fs::exists(fs::symlink_status(file + ".tmp"))) << "a temporary file was left";
}

bool isLinkTo(const std::string& link, const std::string& target)
{
    return fs::is_symlink(link) && fs::read_symlink(link) == target;
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ExportTarget,
    ::testing::Values(
        TargetCase{"NewFile", [](const std::string& d) { return d + "/new.reg"; }, "",
                   [](const std::string& d) { EXPECT_EQ(fileBytes(d + "/new.reg"), kExported); }},
        TargetCase{"RegularFileReplacedWhole",
                   [](const std::string& d) {
                       std::ofstream(d + "/old.reg") << "a much longer previous content than the export";
                       return d + "/old.reg";
                   },
                   "", [](const std::string& d) { EXPECT_EQ(fileBytes(d + "/old.reg"), kExported); }},
        TargetCase{"SymlinkWrittenThrough",
                   [](const std::string& d) {
                       std::ofstream(d + "/target.reg") << "previous";
                       fs::create_symlink("target.reg", d + "/link.reg");
                       return d + "/link.reg";
                   },
                   "",
                   [](const std::string& d) {
                       EXPECT_TRUE(isLinkTo(d + "/link.reg", "target.reg"));
                       EXPECT_EQ(fileBytes(d + "/target.reg"), kExported);
                   }},
        TargetCase{"DanglingSymlinkMakesItsFile",
                   [](const std::string& d) {
                       fs::create_symlink(d + "/made.reg", d + "/link.reg");
                       return d + "/link.reg";
                   },
                   "",
                   [](const std::string& d) {
                       EXPECT_TRUE(isLinkTo(d + "/link.reg", d + "/made.reg"));
                       EXPECT_EQ(fileBytes(d + "/made.reg"), kExported);
                   }},
        TargetCase{"StaleTemporaryLinkIsNotFollowed",
                   [](const std::string& d) {
                       std::ofstream(d + "/victim") << "kept";
                       fs::create_symlink(d + "/victim", d + "/out.reg.tmp");
                       return d + "/out.reg";
                   },
                   "",
                   [](const std::string& d) {
                       EXPECT_EQ(fileBytes(d + "/victim"), "kept");
                       EXPECT_EQ(fileBytes(d + "/out.reg"), kExported);
                   }},
        TargetCase{"Fifo",
                   [](const std::string& d) {
                       EXPECT_EQ(mkfifo((d + "/pipe").c_str(), 0600), 0);
                       return d + "/pipe";
                   },
                   "/pipe: not a regular file (a FIFO); nothing was written",
                   [](const std::string& d) { EXPECT_TRUE(fs::is_fifo(d + "/pipe")); }},
        TargetCase{"Device", [](const std::string&) { return std::string("/dev/null"); },
                   "/dev/null: not a regular file (a character device)",
                   [](const std::string&) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
        TargetCase{"SymlinkToADevice",
                   [](const std::string& d) {
                       fs::create_symlink("/dev/null", d + "/null.reg");
                       return d + "/null.reg";
                   },
                   "/null.reg (/dev/null): not a regular file (a character device)",
                   [](const std::string& d) { EXPECT_TRUE(isLinkTo(d + "/null.reg", "/dev/null")); }},
        TargetCase{"Folder", [](const std::string& d) { return d; }, "/out: not a regular file (a folder)",
                   [](const std::string& d) { EXPECT_TRUE(fs::is_directory(d)); }},
        TargetCase{"SymlinkLoop",
                   [](const std::string& d) {
                       fs::create_symlink(d + "/b", d + "/a");
                       fs::create_symlink(d + "/a", d + "/b");
                       return d + "/a";
                   },
                   "/a: Too many levels of symbolic links",
                   [](const std::string& d) { EXPECT_TRUE(isLinkTo(d + "/a", d + "/b")); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExportTarget, NamesWithControlCharactersAreWrittenEscaped)
{
    RegKey child;
    ASSERT_EQ(child.create(key.get(), "bad\nkey 100%"), ERROR_SUCCESS);
    ASSERT_EQ(setValue(child.get(), "line\nbreak\ttab\x1b\x7f\\\"", REG_DWORD, bytes("\x01\0\0\0", 4)), ERROR_SUCCESS);
    const std::string file = prefix.file("names.reg");
    const ProgramResult result = exportTo(file);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fileBytes(file),
              "REGEDIT4\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Test]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Test\\bad%0akey 100%25]\r\n"
              "\"line\\x0abreak\\x09tab\\x1b\\x7f\\\\\\\"\"=dword:00000001\r\n"
              "\r\n");
}

}  // namespace
}  // namespace tidewire::test
