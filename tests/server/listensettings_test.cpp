// [Listen] Port and Address: which texts are a port or an address, and what server.ini's lines
// give, each bad one said once with its text.
#include "server/listensettings.h"
#include "tests/support/support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>

namespace {

TEST(ListenSettings, PortsAreOneToSixtyFiveThousandFiveHundredThirtyFiveInDigitsOnly)
{
    const std::pair<const char*, std::optional<UINT>> cases[] = {
        {"5023", 5023}, {"1", 1}, {"65535", 65535}, {"0", std::nullopt}, {"65536", std::nullopt},
        {"", std::nullopt}, {"50x", std::nullopt}, {"-1", std::nullopt}, {"+80", std::nullopt},
        {"4294967319", std::nullopt}, {"0x17", std::nullopt}, {"80 ", std::nullopt},
    };
    for (const auto& [text, port] : cases)
        EXPECT_EQ(ParseListenPort(QString::fromLatin1(text)), port) << text;
}

TEST(ListenSettings, AddressesAreNumericIPv4OrEveryIPv6Address)
{
    const std::pair<const char*, bool> cases[] = {
        {"", true}, {"127.0.0.1", true}, {"0.0.0.0", true}, {"::", true}, {"::1", false},
        {"localhost", false}, {"127.0.0.256", false}, {"10.0.0", false}, {"example.com", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(IsListenAddress(QString::fromLatin1(text)), valid) << text;
    EXPECT_EQ((ListenSettings {5023, QStringLiteral("::")}).family(), AF_INET6);
    EXPECT_EQ((ListenSettings {5024, QStringLiteral("::")}).text(), QStringLiteral("[::]:5024"));
    EXPECT_EQ((ListenSettings {5023, QStringLiteral("127.0.0.1")}).text(), QStringLiteral("127.0.0.1:5023"));
    EXPECT_EQ(ListenSettings {}.text(), QStringLiteral("5023"));
}

TEST(ListenSettings, ServerIniLinesAreTakenOrSaidOnceWithTheirText)
{
    struct Case {
        const char* ini;
        ListenSettings expected;
        int troubles;
    };
    const Case cases[] = {
        {"", {}, 0},
        {"[Listen]\nPort=5024\nAddress=127.0.0.1\n", {5024, QStringLiteral("127.0.0.1")}, 0},
        {"[Listen]\nPort=\nAddress=::\n", {5023, QStringLiteral("::")}, 1},
        {"[Listen]\nPort=99999\nAddress=host.example\n", {}, 2},
        {"[Other]\nPort=7\n", {}, 0},
    };
    for (const Case& c : cases) {
        tidewire::test::TempPrefix prefix;
        std::ofstream(prefix.file("server.ini")) << c.ini;
        QStringList troubles;
        EXPECT_EQ(LoadListenSettings(troubles), c.expected) << c.ini;
        EXPECT_EQ(troubles.size(), c.troubles) << c.ini << troubles.join('\n').toStdString();
        for (const QString& line : troubles)
            EXPECT_TRUE(line.contains(QStringLiteral("server.ini: [Listen] "))) << line.toStdString();
    }
    tidewire::test::TempPrefix prefix;
    ASSERT_TRUE(SaveListenSettings({5030, QStringLiteral("::")}));
    QStringList troubles;
    EXPECT_EQ(LoadListenSettings(troubles), (ListenSettings {5030, QStringLiteral("::")}));
}

}  // namespace
