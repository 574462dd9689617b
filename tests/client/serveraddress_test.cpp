// HOST, HOST:PORT and [IPv6]:PORT on the command line and in "Server Info", against real
// listening sockets on 127.0.0.1 and ::1: the port given (5023 without one), the text stored as
// typed, and texts that name no server refused with their reason.
#include "tests/client/clientfixture.h"

#include "client/clientstrings.h"
#include "client/serveraddress.h"
#include "client/settings.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

// A listening socket on 127.0.0.1 or ::1 (the given port, or one the system picks).
class Listener {
public:
    explicit Listener(unsigned short port = 0, int family = AF_INET)
    {
        m_fd = ::socket(family, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_storage storage {};
        socklen_t size = 0;
        if (family == AF_INET6) {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(port);
            v6->sin6_addr = in6addr_loopback;
            size = sizeof *v6;
        } else {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
            v4->sin_family = AF_INET;
            v4->sin_port = htons(port);
            v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            size = sizeof *v4;
        }
        auto* address = reinterpret_cast<sockaddr*>(&storage);
        m_ok = ::bind(m_fd, address, size) == 0 && ::listen(m_fd, 4) == 0 && ::getsockname(m_fd, address, &size) == 0;
        m_port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    }
    ~Listener() { ::close(m_fd); }
    bool ok() const { return m_ok; }
    unsigned short port() const { return m_port; }
    // Whether a connection came in (the client connects synchronously, so it is queued already).
    bool accepted() const
    {
        pollfd p {m_fd, POLLIN, 0};
        if (::poll(&p, 1, 0) != 1)
            return false;
        const int peer = ::accept(m_fd, nullptr, nullptr);
        ::close(peer);
        return peer >= 0;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
    unsigned short m_port = 0;
};

TEST(ServerAddress, HostAndPort)
{
    struct Case {
        const char* text;
        const char* host;
        long port;
        bool named;
        bool ipv6 = false;
    };
    const Case cases[] = {
        {"::1", "::1", 5023, true, true},
        {"[::1]", "::1", 5023, true, true},
        {"[::1]:5024", "::1", 5024, true, true},
        {"fe80::1:5023", "fe80::1:5023", 5023, true, true},  // bare: all of it is the address
        {"[2001:db8::7]:65535", "2001:db8::7", 65535, true, true},
        {"[::1]:0", "", 0, false},
        {"[::1]:", "", 0, false},
        {"10.1.2.3", "10.1.2.3", 5023, true},
        {"console.example", "console.example", 5023, true},
        {"10.1.2.3:5024", "10.1.2.3", 5024, true},
        {"console.example:65535", "console.example", 65535, true},
        {"host:1", "host", 1, true},
        {"", "", 5023, true},  // no host: the control's own "no name given"
        {"host:", "", 0, false},
        {"host:0", "", 0, false},
        {"host:65536", "", 0, false},
        {"host:50x", "", 0, false},
        {"host:-1", "", 0, false},
        {"host:000005024", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ServerAddress parsed = parseServerAddress(c.text);
        EXPECT_EQ(parsed.problem.isEmpty(), c.named) << parsed.problem.toStdString();
        if (!c.named) {
            EXPECT_EQ(parsed.problem, QStringLiteral("\"%1\": the port after ':' must be a number from 1 to 65535").arg(c.text));
            continue;
        }
        EXPECT_EQ(parsed.host, c.host);
        EXPECT_EQ(parsed.port, c.port);
        EXPECT_EQ(parsed.ipv6, c.ipv6);
    }
    for (const char* unclosed : {"[::1", "[::1]5024", "[::1]x:5024"})
        EXPECT_EQ(parseServerAddress(unclosed).problem,
                  QStringLiteral("\"%1\": an IPv6 address in brackets is \"[ADDRESS]\" or \"[ADDRESS]:PORT\"").arg(unclosed));
    EXPECT_EQ(hostAndPort(parseServerAddress("[::1]:5024")), "[::1]:5024");
    EXPECT_EQ(hostAndPort(parseServerAddress("host")), "host:5023");
}

TEST_F(ClientTest, ServerInfoTakesHostPortAndKeepsTheTextAsTyped)
{
    Listener listener;
    ASSERT_TRUE(listener.ok());
    const std::string typed = "127.0.0.1:" + std::to_string(listener.port());
    ASSERT_TRUE(startClient());
    answerNextDialog([&](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QString::number(IDC_SERVER_ADDRESS))->setText(QString::fromStdString(typed));
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isDefault())
                button->click();
    });
    command(ID_FILE_CONNECT);
    EXPECT_TRUE(view()->IsConnected());
    EXPECT_TRUE(listener.accepted());
    EXPECT_TRUE(boxes.empty());
    std::string stored;
    EXPECT_TRUE(ReadSetting(clientSettingNames().ipAddress.get(), stored));
    EXPECT_EQ(stored, typed);
    EXPECT_TRUE(statusText().contains(QString::fromStdString(typed))) << statusText().toStdString();
}

TEST_F(ClientTest, TheCommandLineTakesHostPortAndAPlainHostMeans5023)
{
    Listener given;
    Listener standard(5023);
    ASSERT_TRUE(given.ok());
    ASSERT_TRUE(standard.ok());
    ASSERT_TRUE(startClient({QStringLiteral("127.0.0.1:%1").arg(given.port())}));
    ASSERT_TRUE(waitConnected(true));
    EXPECT_TRUE(given.accepted());
    EXPECT_FALSE(standard.accepted());
    stopClient();

    ASSERT_TRUE(startClient({QStringLiteral("localhost")}));
    ASSERT_TRUE(waitConnected(true));
    EXPECT_TRUE(standard.accepted());
}

TEST_F(ClientTest, AnAddressThatNamesNoServerIsRefusedWithItsReason)
{
    std::string refusedPort;  // a port that was listening a moment ago: nothing does now
    {
        Listener closed;
        ASSERT_TRUE(closed.ok());
        refusedPort = "127.0.0.1:" + std::to_string(closed.port());
    }
    ASSERT_TRUE(startClient());
    struct Case {
        std::string address;
        QString text;
        QString detail;
    };
    const Case cases[] = {
        {"127.0.0.1:0", "\"127.0.0.1:0\": the port after ':' must be a number from 1 to 65535", ""},
        {"[::1", "\"[::1\": an IPv6 address in brackets is \"[ADDRESS]\" or \"[ADDRESS]:PORT\"", ""},
        {"[no-such-address]:5023", "Error: Remote host address not defined.", ""},  // detail: the resolver's words
        {refusedPort, "Error: Unable to connect.", QString::fromStdString(refusedPort) + ": Connection refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        boxes.clear();
        WriteStringSetting(clientSettingNames().ipAddress.get(), c.address);
        command(ID_FILE_CONNECT);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().text, c.text);
        if (!c.detail.isEmpty() || c.text.startsWith('"'))
            EXPECT_EQ(boxes.front().detail, c.detail);
        else
            EXPECT_TRUE(boxes.front().detail.startsWith("\"no-such-address\": ")) << boxes.front().detail.toStdString();
        EXPECT_FALSE(view()->IsConnected());
    }
}

TEST_F(ClientTest, IPv6AddressesConnectInBracketsWithAPortAndBareOn5023)
{
    Listener given(0, AF_INET6);
    Listener standard(5023, AF_INET6);
    if (!given.ok() || !standard.ok())
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    const std::string typed = "[::1]:" + std::to_string(given.port());
    ASSERT_TRUE(startClient({QString::fromStdString(typed)}));
    ASSERT_TRUE(waitConnected(true));
    EXPECT_TRUE(given.accepted());
    EXPECT_FALSE(standard.accepted());
    command(ID_FILE_DISCONNECT);
    ASSERT_TRUE(waitConnected(false));

    WriteStringSetting(clientSettingNames().ipAddress.get(), "::1");
    command(ID_FILE_CONNECT);
    EXPECT_TRUE(view()->IsConnected());
    EXPECT_TRUE(standard.accepted());
    EXPECT_TRUE(boxes.empty());
    command(ID_FILE_DISCONNECT);

    // A refused IPv6 connect names the address in brackets with the port.
    std::string refused;
    {
        Listener closed(0, AF_INET6);
        refused = "[::1]:" + std::to_string(closed.port());
    }
    WriteStringSetting(clientSettingNames().ipAddress.get(), refused);
    command(ID_FILE_CONNECT);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, "Error: Unable to connect.");
    EXPECT_EQ(boxes.front().detail, QString::fromStdString(refused) + ": Connection refused");
}

}  // namespace
}  // namespace tidewire::test
