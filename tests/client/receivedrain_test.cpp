// The receive drain with the real socket control over loopback, against a server that writes as
// fast as the socket takes it: every byte arrives, in order and without 0x00, and no round takes
// more than its budget, so the event loop gets its turn between rounds whatever the machine.
#include "client/receivedrain.h"
#include "components/host/sktcontract.h"
#include "tests/client/clientfixture.h"
#include "tests/client/floodingserver.h"

#include <QTest>
#include <QWidget>
#include <netinet/in.h>

namespace tidewire::test {
namespace {

using namespace tidewire::host;

constexpr UINT kSocketId = 61447;
constexpr SHORT kLargestRead = 32767;  // the most ReceiveCount reports

TEST_F(ClientTest, TheDrainTakesEveryByteInOrderInBoundedRounds)
{
    std::string sent(1 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i % 251);  // 0x00 among them
    FloodingServer server(sent, /*endless=*/false);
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
                                      << std::mismatch(received.begin(), received.end(), expected.begin(), expected.end()).first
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
