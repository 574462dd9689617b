// The profile-string functions against real files in a fresh prefix: the Windows directory,
// buffers, integers, byte-keeping writes, failures that change nothing, two writing processes.
#include "platform/profile/profile.h"
#include "platform/profile/profilefile.h"

#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tidewire::test::TempPrefix;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string readString(const char* section, const char* key, const char* fallback = "")
{
    char buffer[256];
    DWORD n = GetPrivateProfileStringA(section, key, fallback, buffer, sizeof buffer, "vt220.ini");
    return std::string(buffer, n);
}

TEST(ProfileFunctions, ABareNameIsAFileOfThePrefixsWindowsDirectory)
{
    TempPrefix prefix;
    ASSERT_TRUE(WritePrivateProfileStringA("Configuration List", "LastLine", "1", "vt220.ini"));
    EXPECT_EQ(readFile(prefix.file("windows/vt220.ini")), "[Configuration List]\r\nLastLine=1\r\n");
    EXPECT_EQ(readString("configuration list", "lastline"), "1");
    // Nothing but the file and its lock file is left in the folder.
    EXPECT_EQ(folderEntries(prefix.file("windows")),
              (std::vector<std::string> {"vt220.ini", "vt220.ini.lock"}));
}

TEST(ProfileFunctions, MissingKeysGiveTheDefaultWithoutTrailingBlanks)
{
    TempPrefix prefix;
    EXPECT_EQ(readString("none", "none", "def  "), "def");
    EXPECT_EQ(readString("none", "none", nullptr), "");
    EXPECT_EQ(GetPrivateProfileIntA("none", "none", 72, "vt220.ini"), 72u);
    EXPECT_FALSE(tidewire::profile::exists(prefix.file("windows/vt220.ini")));
}

TEST(ProfileFunctions, IntegersAreTheValuesLeadingNumber)
{
    TempPrefix prefix;
    writeFile(prefix.file("windows/vt220.ini"),
              "[s]\nplain=24\nsigned= -72 \ntrail=80x\nnone=abc\nquoted=\"132\"\nhuge=99999999999\n");
    struct Case {
        const char* key;
        INT expected;
    } cases[] = {{"plain", 24}, {"signed", -72}, {"trail", 80}, {"none", 0},
                 {"quoted", 132}, {"huge", INT32_MAX}, {"missing", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("S", c.key, 7, "vt220.ini")), c.expected);
    }
}

TEST(ProfileFunctions, BuffersThatAreTooSmallCutTheTextAndTheLists)
{
    TempPrefix prefix;
    writeFile(prefix.file("windows/vt220.ini"), "[alpha]\nkey=abcdef\nk2=x\n[beta]\n");
    char buffer[8];
    EXPECT_EQ(GetPrivateProfileStringA("alpha", "key", "", buffer, 4, "vt220.ini"), 3u);
    EXPECT_STREQ(buffer, "abc");

    char list[32];
    DWORD n = GetPrivateProfileSectionNamesA(list, sizeof list, "vt220.ini");
    EXPECT_EQ(std::string(list, n + 1), std::string("alpha\0beta\0\0", 12));
    n = GetPrivateProfileSectionNamesA(list, 5, "vt220.ini");
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(list, 5), std::string("alp\0\0", 5));

    n = GetPrivateProfileStringA("alpha", nullptr, "", list, sizeof list, "vt220.ini");
    EXPECT_EQ(std::string(list, n + 1), std::string("key\0k2\0\0", 8));
    n = GetPrivateProfileSectionA("alpha", list, sizeof list, "vt220.ini");
    EXPECT_EQ(std::string(list, n + 1), std::string("key=abcdef\0k2=x\0\0", 17));
    n = GetPrivateProfileSectionA("gamma", list, sizeof list, "vt220.ini");
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(std::string(list, 2), std::string("\0\0", 2));
}

TEST(ProfileFunctions, AWriteKeepsEveryOtherByteOfTheFile)
{
    TempPrefix prefix;
    const std::string before =
        "; hand-edited\n[BKVT100Config]\n  width =  80 ; kept\nfont=DEC\n\n\n[Other]\nx=\"y\"\n";
    writeFile(prefix.file("windows/vt220.ini"), before);
    ASSERT_TRUE(WritePrivateProfileStringA("bkvt100config", "FONT", "IBM", "vt220.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("BKVT100Config", "height", "24", "vt220.ini"));
    EXPECT_EQ(readFile(prefix.file("windows/vt220.ini")),
              "; hand-edited\n[BKVT100Config]\n  width =  80 ; kept\nfont=IBM\nheight=24\n\n\n"
              "[Other]\nx=\"y\"\n");
    ASSERT_TRUE(WritePrivateProfileStringA("Other", "x", nullptr, "vt220.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("BKVT100Config", nullptr, nullptr, "vt220.ini"));
    EXPECT_EQ(readFile(prefix.file("windows/vt220.ini")), "; hand-edited\n[Other]\n");
}

TEST(ProfileFunctions, AFileThatCannotBeReadIsNeitherReadNorOverwritten)
{
    TempPrefix prefix;
    // A folder where the file should be: open works, read fails.
    ASSERT_EQ(mkdir(prefix.file("windows").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(prefix.file("windows/vt220.ini").c_str(), 0700), 0);
    EXPECT_EQ(readString("s", "k", "fallback"), "fallback");
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", "vt220.ini"));
    tidewire::profile::FileError error;
    EXPECT_FALSE(tidewire::profile::load(prefix.file("windows/vt220.ini"), &error).has_value());
    EXPECT_NE(error.message.find("vt220.ini ("), std::string::npos) << error.message;
    EXPECT_EQ(folderEntries(prefix.file("windows")),
              (std::vector<std::string> {"vt220.ini", "vt220.ini.lock"}));
}

TEST(ProfileFunctions, AFifoInPlaceOfTheFileIsRefusedAtOnce)
{
    TempPrefix prefix;
    ASSERT_EQ(mkdir(prefix.file("windows").c_str(), 0700), 0);
    const std::string path = prefix.file("windows/vt220.ini");
    std::string value;
    EXPECT_TRUE(tidewire::test::returnsDespiteAFifoAt(path, [&] { value = readString("s", "k", "fallback"); }));
    EXPECT_EQ(value, "fallback");
    tidewire::profile::FileError error;
    EXPECT_FALSE(tidewire::profile::load(path, &error).has_value());
    EXPECT_NE(error.message.find("vt220.ini (" + path + "): cannot open: not a regular file"), std::string::npos)
        << error.message;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

// Two processes write disjoint keys into one file at the same time; the lock and the atomic
// replace keep every key of both.
TEST(ProfileFunctions, TwoProcessesWritingAtOnceLoseNothing)
{
    TempPrefix prefix;
    constexpr int kKeys = 60;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            char go;
            close(ready[1]);
            bool ok = read(ready[0], &go, 1) == 0;  // both start when the pipe closes
            const std::string section = child == 0 ? "BKVT100Config" : "BKVT100ConfigClient";
            for (int i = 0; i < kKeys && ok; ++i)
                ok = WritePrivateProfileStringA(section.c_str(), ("key" + std::to_string(i)).c_str(),
                                                std::to_string(i * 7).c_str(), "vt220.ini");
            _exit(ok ? 0 : 1);
        }
    }
    close(ready[0]);
    close(ready[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const char* section : {"BKVT100Config", "BKVT100ConfigClient"})
        for (int i = 0; i < kKeys; ++i)
            EXPECT_EQ(readString(section, ("key" + std::to_string(i)).c_str(), "lost"),
                      std::to_string(i * 7))
                << section << " key" << i;
}

}  // namespace
