// Address ranges, the policy's words and lists, the watcher's Types text, the client limit's
// notices and server.ini's [Typing], as tables.
#include "server/typing/addressrange.h"
#include "server/typing/clientlimit.h"
#include "server/typing/clienttyping.h"
#include "server/typing/typingpolicy.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(AddressRange, MatchesAddressesByPrefix)
{
    const struct {
        const char* entry;
        const char* address;
        bool inside;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.2", false},
        {"127.0.0.4/31", "127.0.0.4", true},
        {"127.0.0.4/31", "127.0.0.5", true},
        {"127.0.0.4/31", "127.0.0.6", false},
        {"127.0.0.4/31", "127.0.0.3", false},
        {"10.0.0.0/8", "10.255.1.2", true},
        {"10.0.0.0/8", "11.0.0.0", false},
        {"10.1.2.3/8", "10.200.0.1", true},  // bits past the prefix are ignored
        {"192.168.1.0/25", "192.168.1.127", true},
        {"192.168.1.0/25", "192.168.1.128", false},
        {"0.0.0.0/0", "203.0.113.9", true},
        {"0.0.0.0/0", "::1", false},  // an IPv4 range holds no IPv6 address
        {"::1", "::1", true},
        {"::1", "127.0.0.1", false},
        {"fd00::/8", "fd12:3456::1", true},
        {"fd00::/8", "fe80::1", false},
        {"2001:db8::/33", "2001:db8:7fff::1", true},
        {"2001:db8::/33", "2001:db8:8000::1", false},
        {"::/0", "2001:db8::1", true},
        {"::/0", "127.0.0.1", false},
        {"10.0.0.0/8", "::ffff:10.1.1.1", true},  // an IPv4 peer on an IPv6 socket
        {"::ffff:10.0.0.0/104", "10.1.1.1", true},
        {"::ffff:10.0.0.0/104", "11.1.1.1", false},
        {"127.0.0.1", "", false},
        {"127.0.0.1", "localhost", false},
        {"127.0.0.1", "127.0.0.1/32", false},  // a peer is an address, never a range
    };
    for (const auto& test : cases) {
        const auto range = AddressRange::parse(test.entry);
        ASSERT_TRUE(range) << test.entry;
        EXPECT_EQ(range->contains(test.address), test.inside) << test.entry << " holds " << test.address;
        EXPECT_EQ(range->text(), test.entry);
    }
}

TEST(AddressRange, RefusesWhatIsNotAnAddressOrRange)
{
    for (const char* entry : {"", "nonsense", "localhost", "10.0.0", "10.0.0.256", "10.0.0.1.2", "010.0.0.1",
                              "10.0.0.0/33", "10.0.0.0/", "10.0.0.0/-1", "10.0.0.0/+8", "10.0.0.0/8x",
                              "10.0.0.0/ 8", " 10.0.0.1", "10.0.0.0/8/8", "::1/129", "fd00::/abc", "gggg::1",
                              "/8", "*", "10.*.*.*", "10.0.0.0-10.0.0.9"})
        EXPECT_FALSE(AddressRange::parse(entry)) << '"' << entry << '"';
}

TEST(AddressRange, ListsSplitAtCommasAndBlanks)
{
    const struct {
        const char* list;
        std::vector<std::string> entries;
    } cases[] = {
        {"", {}},
        {" , ,\t", {}},
        {"127.0.0.1", {"127.0.0.1"}},
        {"127.0.0.1, 10.0.0.0/8,::1", {"127.0.0.1", "10.0.0.0/8", "::1"}},
        {"a b\tc\r\nd", {"a", "b", "c", "d"}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(splitAddressList(test.list), test.entries) << test.list;
}

TEST(TypingPolicy, WordsListsAndWhoMayType)
{
    EXPECT_EQ(parseTypingMode("all"), TypingMode::All);
    EXPECT_EQ(parseTypingMode("Listed"), TypingMode::Listed);
    EXPECT_EQ(parseTypingMode("NONE"), TypingMode::None);
    for (const char* bad : {"", "lsited", "all ", "every", "1", "0"})
        EXPECT_EQ(parseTypingMode(bad), std::nullopt) << bad;
    for (TypingMode mode : {TypingMode::All, TypingMode::Listed, TypingMode::None})
        EXPECT_EQ(parseTypingMode(typingModeName(mode)), mode);

    const ParsedAddressList list = parseAddressList("127.0.0.2, bogus 10.0.0.0/33, ::1");
    EXPECT_EQ(list.refused, (std::vector<std::string> {"bogus", "10.0.0.0/33"}));
    EXPECT_EQ(joinAddressList(list.ranges), "127.0.0.2, ::1");

    const struct {
        TypingMode mode;
        const char* allowed;
        const char* address;
        bool mayType;
    } cases[] = {
        {TypingMode::All, "", "10.0.0.1", true},
        {TypingMode::None, "10.0.0.1", "10.0.0.1", false},
        {TypingMode::Listed, "10.0.0.1", "10.0.0.1", true},
        {TypingMode::Listed, "10.0.0.1", "10.0.0.2", false},
        {TypingMode::Listed, "", "10.0.0.1", false},  // an empty list: nobody
        {TypingMode::Listed, "bogus", "10.0.0.1", false},
        {TypingMode::Listed, "192.168.0.0/16 10.0.0.0/30", "10.0.0.3", true},
    };
    for (const auto& test : cases) {
        const TypingPolicy policy {test.mode, parseAddressList(test.allowed).ranges};
        EXPECT_EQ(policy.mayType(test.address), test.mayType) << test.allowed << " / " << test.address;
    }
}

TEST(ClientTyping, TheOperatorsChoiceWinsAndTypesSaysWhatAWatcherDid)
{
    const struct {
        bool policyAllows;
        TypingOverride choice;
        std::uint64_t typed;
        bool mayType;
        const char* types;
    } cases[] = {
        {true, TypingOverride::None, 0, true, "yes"},
        {false, TypingOverride::None, 0, false, "no"},
        {false, TypingOverride::None, 1, false, "0x17 only"},
        {false, TypingOverride::Allow, 0, true, "yes"},
        {true, TypingOverride::Watch, 5, false, "0x17 only"},
        {true, TypingOverride::Watch, 0, false, "no"},
    };
    for (const auto& test : cases) {
        const ClientTyping typing {test.policyAllows, test.choice, test.typed};
        EXPECT_EQ(typing.mayType(), test.mayType);
        EXPECT_EQ(typesText(typing), QString::fromLatin1(test.types));
    }
}

TEST(ClientLimit, RefusesOverTheLimitAndTellsAtMostOnceAMinute)
{
    EXPECT_FALSE(ClientLimit(0).refuses(100000));
    EXPECT_FALSE(ClientLimit(2).refuses(1));
    EXPECT_TRUE(ClientLimit(2).refuses(2));

    ClientLimit limit(2);
    const struct {
        std::time_t at;
        const char* told;
    } refusals[] = {
        {1000, "Refused a client: at most 2 at once (MaxClients)"},
        {1001, ""},
        {1059, ""},
        {1060, "Refused 3 clients since the last notice: at most 2 at once (MaxClients)"},
        {1200, "Refused a client: at most 2 at once (MaxClients)"},
        {1100, "Refused a client: at most 2 at once (MaxClients)"},  // the clock was set back
    };
    for (const auto& refusal : refusals)
        EXPECT_EQ(limit.refused(refusal.at), QString::fromLatin1(refusal.told)) << refusal.at;
}

}  // namespace

namespace tidewire::test {
namespace {

// server.ini as the server reads it: nothing in it lets more clients type than it says.
TEST(TypingSettings, WhatTheFileSaysAndNoMore)
{
    const std::string longList = "127.0.0.1, " + std::string(1 << 20, ' ') + "10.0.0.0/24";
    const struct {
        std::string ini;
        TypingMode mode;
        const char* allowed;
        const char* problem;  // a part of the problem line, or empty
    } cases[] = {
        {"", TypingMode::All, "", ""},
        {"[Typing]\nPolicy=listed\nAllowed=127.0.0.1, ::1\n", TypingMode::Listed, "127.0.0.1, ::1", ""},
        {"[Typing]\nPolicy=none\n", TypingMode::None, "", ""},
        {"[Typing]\nPolicy=\n", TypingMode::None, "", "Policy \"\" is not all, listed or none"},
        {"[Typing]\nPolicy=listed\nAllowed=x, 127.0.0.1\n", TypingMode::Listed, "127.0.0.1", "skipped \"x\""},
        {"[Typing]\nPolicy=listed\nAllowed=" + longList + "\n", TypingMode::Listed, "", "longer than 1048576 bytes"},
    };
    for (const auto& test : cases) {
        TempPrefix prefix;
        std::ofstream(prefix.file("server.ini")) << test.ini;
        QString problems;
        const TypingPolicy policy = LoadTypingPolicy(problems);
        EXPECT_EQ(policy.mode, test.mode) << test.ini.substr(0, 60);
        EXPECT_EQ(joinAddressList(policy.allowed), test.allowed) << test.ini.substr(0, 60);
        if (*test.problem == '\0')
            EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
        else
            EXPECT_NE(problems.indexOf(QString::fromLatin1(test.problem)), -1) << problems.toStdString();
    }
}

TEST(TypingSettings, ASavedPolicyReadsBackAsItWas)
{
    TempPrefix prefix;
    const TypingPolicy saved {TypingMode::Listed, parseAddressList("10.0.0.0/8 fd00::/8 127.0.0.5").ranges};
    ASSERT_TRUE(SaveTypingPolicy(saved));
    QString problems;
    const TypingPolicy read = LoadTypingPolicy(problems);
    EXPECT_EQ(read.mode, TypingMode::Listed);
    EXPECT_EQ(joinAddressList(read.allowed), "10.0.0.0/8, fd00::/8, 127.0.0.5");
    EXPECT_TRUE(problems.isEmpty());
}

}  // namespace
}  // namespace tidewire::test
