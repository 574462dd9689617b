// HOST and HOST:PORT on the command line and in "Server Info", against real listening sockets on
// 127.0.0.1: the port given (5023 without one), the text stored as typed, and texts that name no
// server refused with their reason.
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

// A listening socket on 127.0.0.1 (the given port, or one the system picks).
class Listener {
public:
    explicit Listener(unsigned short port = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        m_ok = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(m_fd, 4) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
        m_port = ntohs(address.sin_port);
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
    };
    const Case cases[] = {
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
    }
    for (const char* v6 : {"::1", "[::1]", "[::1]:5024", "fe80::1:5023"})
        EXPECT_EQ(parseServerAddress(v6).problem,
                  QStringLiteral("\"%1\": IPv6 addresses are not taken; give a host name or an IPv4 address").arg(v6));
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
        {"[::1]:5023", "\"[::1]:5023\": IPv6 addresses are not taken; give a host name or an IPv4 address", ""},
        {refusedPort, "Error: Unable to connect.", QString::fromStdString(refusedPort) + ": Connection refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        boxes.clear();
        WriteStringSetting(clientSettingNames().ipAddress.get(), c.address);
        command(ID_FILE_CONNECT);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().text, c.text);
        EXPECT_EQ(boxes.front().detail, c.detail);
        EXPECT_FALSE(view()->IsConnected());
    }
}

}  // namespace
}  // namespace tidewire::test
