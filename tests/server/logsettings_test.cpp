// [Log] in server.ini and the folders the log refuses, with their reasons.
#include "server/history/logsettings.h"
#include "server/serversettings.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

TEST(LogSettings, ValuesAreReadAndDamagedOnesAreTheDefaults)
{
    struct Case {
        const char* ini;
        LogSettings want;
    };
    const Case cases[] = {
        {"", {}},
        {"[Log]\nFolder=/var/log/tw\nMaxSize=2M\nDaily=0\nKeep=5\nTypedBytes=1\n", {"/var/log/tw", 2u << 20, false, 5, true}},
        {"[Log]\nMaxSize=12345\nKeep=0\n", {"", 12345, true, 1, false}},
        {"[Log]\nMaxSize=ten\nKeep=-3\nTypedBytes=yes\n", {}},
        {"[Log]\nMaxSize=1\n", {"", 4096, true, 30, false}},
        {"[Log]\nMaxSize=99999999999G\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        tidewire::test::TempPrefix prefix;
        std::ofstream(ServerIniPath()) << c.ini;
        EXPECT_EQ(c.want, LoadLogSettings());
    }
    tidewire::test::TempPrefix prefix;
    const LogSettings chosen {"/srv/log", 3u << 20, false, 7, true};
    ASSERT_TRUE(SaveLogSettings(chosen));
    EXPECT_EQ(chosen, LoadLogSettings());
}

TEST(LogSettings, AFolderThatCannotTakeTheLogIsRefusedWithItsReason)
{
    tidewire::test::TempPrefix prefix;
    const std::string file = prefix.file("plain"), fifo = prefix.file("fifo");
    std::ofstream(file) << "x";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    struct Case {
        std::string folder;
        std::string reason;  // empty: taken
    };
    const Case cases[] = {
        {"", ""},
        {prefix.path(), ""},
        {file, file + " is a file, not a folder"},
        {fifo, fifo + " is a FIFO, not a folder"},
        {prefix.file("missing"), prefix.file("missing") + ": No such file or directory"},
        {"/proc", "/proc cannot be written: "},  // a file system that takes no files, root or not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string got = RefuseLogFolder(c.folder);
        if (c.reason.empty())
            EXPECT_EQ("", got);
        else
            EXPECT_EQ(0u, got.rfind(c.reason, 0)) << got;
    }
}

}  // namespace
