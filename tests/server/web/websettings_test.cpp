// [Web] of server.ini as a table: the door closed unless a port is named, the token made once
// and kept; what is saved reads back as it was.
#include "server/serversettings.h"
#include "server/web/websettings.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

std::string iniText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WebSettings, PortsAsTheirTable)
{
    struct Case {
        const char* ini;
        int port;
    } cases[] = {
        {"", 0},
        {"[Web]\nPort=8023\n", 8023},
        {"[Web]\nPort=0\n", 0},
        {"[Web]\nPort=65536\n", 0},
        {"[Web]\nPort=80x\n", 0},
        {"[Web]\nPort=-1\n", 0},
    };
    for (const Case& c : cases) {
        tidewire::test::TempPrefix prefix;
        std::ofstream(ServerIniPath()) << c.ini;
        const WebSettings settings = LoadWebSettings();
        EXPECT_EQ(c.port, settings.port) << c.ini;
        EXPECT_FALSE(settings.browsersMayType) << c.ini;
        if (c.port == 0) {
            EXPECT_EQ(std::string::npos, iniText(ServerIniPath()).find("Token")) << "no token for a closed door: " << c.ini;
        }
    }
}

TEST(WebSettings, TheFirstOpeningMakesATokenThatStays)
{
    tidewire::test::TempPrefix prefix;
    std::ofstream(ServerIniPath()) << "[Web]\nPort=8023\nAddress=127.0.0.1\n";
    const WebSettings first = LoadWebSettings();
    EXPECT_TRUE(std::regex_match(first.token, std::regex("[0-9a-f]{32}"))) << first.token;
    EXPECT_EQ("127.0.0.1", first.address);
    EXPECT_EQ(first.token, LoadWebSettings().token);
    EXPECT_NE(first.token, NewWebToken());
}

TEST(WebSettings, ATokenGivenIsKept)
{
    tidewire::test::TempPrefix prefix;
    std::ofstream(ServerIniPath()) << "[Web]\nPort=8023\nToken=mine\nBrowsersMayType=1\n";
    const WebSettings settings = LoadWebSettings();
    EXPECT_EQ("mine", settings.token);
    EXPECT_TRUE(settings.browsersMayType);
}

TEST(WebSettings, SavedSettingsReadBackAsTheyWere)
{
    tidewire::test::TempPrefix prefix;
    std::ofstream(ServerIniPath()) << "[Listen]\nPort=5024\n";
    const WebSettings saved {8443, "::1", "0123456789abcdef0123456789abcdef", "/etc/tidewire/cert.pem",
                             "/etc/tidewire/key.pem", true};
    ASSERT_TRUE(SaveWebSettings(saved));
    const WebSettings read = LoadWebSettings();
    EXPECT_EQ(read.port, saved.port);
    EXPECT_EQ(read.address, saved.address);
    EXPECT_EQ(read.token, saved.token);
    EXPECT_EQ(read.cert, saved.cert);
    EXPECT_EQ(read.key, saved.key);
    EXPECT_TRUE(read.browsersMayType);
    EXPECT_NE(iniText(ServerIniPath()).find("[Listen]"), std::string::npos) << "the other sections stay";
    ASSERT_TRUE(SaveWebSettings(WebSettings {}));
    EXPECT_EQ(LoadWebSettings().port, 0);
    EXPECT_FALSE(LoadWebSettings().browsersMayType);
}

}  // namespace
