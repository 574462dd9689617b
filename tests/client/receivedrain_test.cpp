// The receive drain with the real socket control over loopback, against a server that writes as
// fast as the socket takes it: every byte arrives, in order and without 0x00, and no round takes
// more than its budget, so the event loop gets its turn between rounds whatever the machine.
#include "client/receivedrain.h"
#include "components/host/sktcontract.h"
#include "tests/client/clientfixture.h"

#include <QTest>
#include <QWidget>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tidewire::test {
namespace {

using namespace tidewire::host;

constexpr UINT kSocketId = 61447;
constexpr SHORT kLargestRead = 32767;  // the most ReceiveCount reports

// A loopback listener whose one connection gets `bytes` written as fast as it takes them.
class FloodingServer {
public:
    explicit FloodingServer(std::string bytes) : m_bytes(std::move(bytes))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(m_listener, 1) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_writer = std::thread([this] {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            for (std::size_t sent = 0; connection >= 0 && sent < m_bytes.size();) {
                const ssize_t n = ::send(connection, m_bytes.data() + sent, m_bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            if (connection >= 0)
                ::close(connection);
        });
    }
    ~FloodingServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);  // an accept still waiting returns
        m_writer.join();
        ::close(m_listener);
    }
    std::uint16_t port() const { return m_port; }

private:
    std::string m_bytes;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::thread m_writer;
};

TEST_F(ClientTest, TheDrainTakesEveryByteInOrderInBoundedRounds)
{
    std::string sent(1 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i % 251);  // 0x00 among them
    FloodingServer server(sent);
    ASSERT_NE(server.port(), 0);

    QWidget host;
    CSkt socket;
    CEventSinkMap sinks;
    std::string received;
    std::vector<std::size_t> rounds;
    sinks.add(kSocketId, kSktEventOnReceive, [&](DISPPARAMS&) {
        rounds.push_back(drainReceiveRound(
            socket, [&](const std::string& text) { received += text; }, [] { return true; }));
    });
    ASSERT_TRUE(socket.Create("Brackenford WinSock", WS_CHILD, ControlRect {}, &host, kSocketId, &sinks));
    ASSERT_TRUE(socket.Connect(kSocketProtocolTcp, INADDR_LOOPBACK, server.port()));

    const std::string expected = withoutNul(sent);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= expected.size(); }, 120000)) << received.size();
    EXPECT_TRUE(received == expected) << "first difference at "
                                      << std::mismatch(received.begin(), received.end(), expected.begin()).first
            - received.begin();
    std::size_t total = 0;
    for (std::size_t round : rounds) {
        EXPECT_LT(round, kRoundBytes + kLargestRead);
        total += round;
    }
    EXPECT_EQ(total, sent.size());
    EXPECT_GE(rounds.size(), sent.size() / (kRoundBytes + kLargestRead));
    socket.DestroyWindow();
}

}  // namespace
}  // namespace tidewire::test
