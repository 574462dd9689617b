// CAsyncSocket over real loopback connections: accept, connect, exchange, would-block and OnSend,
// peer close and reset, listener port rules, and notifications that must not spin.
#include "platform/base/filedescriptor.h"
#include "platform/net/asyncsocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A socket that counts its notifications and hands each to an optional test hook.
struct Recorder : CAsyncSocket {
    using Hook = std::function<void(Recorder&, int)>;
    int receives = 0, sends = 0, accepts = 0, connects = 0, closes = 0, urgents = 0;
    int connectCode = -1, closeCode = -1;
    std::string received;
    Hook onReceive, onSend, onAccept, onClose, onUrgent;

    void OnReceive(int e) override { ++receives; if (onReceive) onReceive(*this, e); }
    void OnSend(int e) override { ++sends; if (onSend) onSend(*this, e); }
    void OnAccept(int e) override { ++accepts; if (onAccept) onAccept(*this, e); }
    void OnConnect(int e) override { ++connects; connectCode = e; }
    void OnClose(int e) override { ++closes; closeCode = e; if (onClose) onClose(*this, e); }
    void OnOutOfBandData(int e) override { ++urgents; if (onUrgent) onUrgent(*this, e); }

    // Takes whatever one Receive call gives.
    void receiveOnce()
    {
        char buffer[65536];
        const int n = Receive(buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, static_cast<std::size_t>(n));
    }
};

bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void pumpFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

UINT portOf(const CAsyncSocket& socket)
{
    std::string address;
    UINT port = 0;
    EXPECT_TRUE(socket.GetSockName(address, port));
    return port;
}

// A listener on an ephemeral loopback port whose OnAccept takes every connection into `accepted`.
struct Listener {
    Recorder socket;
    std::vector<std::unique_ptr<Recorder>> accepted;

    explicit Listener(UINT port = 0, const char* address = "127.0.0.1")
    {
        created = socket.Create(port, SOCK_STREAM, FD_ALL_EVENTS, address) && socket.Listen(SOMAXCONN);
        socket.onAccept = [this](Recorder& me, int) {
            auto next = std::make_unique<Recorder>();
            while (me.Accept(*next)) {
                accepted.push_back(std::move(next));
                next = std::make_unique<Recorder>();
            }
        };
    }
    bool created = false;
    UINT port() const { return portOf(socket); }
};

// A blocking BSD socket as the far end, so a test controls exactly what the peer does.
struct RawPeer {
    tidewire::FileDescriptor fd {::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    bool connectTo(UINT port) const
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    void send(const std::string& data) const { ASSERT_EQ(::send(fd.get(), data.data(), data.size(), MSG_NOSIGNAL), ssize_t(data.size())); }
    std::string drain() const
    {
        std::string got;
        char buffer[65536];
        ssize_t n;
        while ((n = ::recv(fd.get(), buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            got.append(buffer, static_cast<std::size_t>(n));
        return got;
    }
    void reset()
    {
        const linger abort {1, 0};
        setsockopt(fd.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        fd.reset();
    }
};

std::string pattern(std::size_t size, std::size_t offset = 0)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i + offset) * 7 % 251);
    return bytes;
}

TEST(AsyncSocket, ConnectAcceptAndExchangeBothWays)
{
    Listener listener;
    ASSERT_TRUE(listener.created);
    Recorder client;
    ASSERT_TRUE(client.Create());
    const BOOL immediate = client.Connect("127.0.0.1", listener.port());
    ASSERT_TRUE(immediate || CAsyncSocket::GetLastError() == WSAEWOULDBLOCK);
    ASSERT_TRUE(pumpUntil([&] { return client.connects == 1 && client.sends == 1 && listener.accepted.size() == 1; }));
    EXPECT_EQ(client.connectCode, 0);
    Recorder& server = *listener.accepted[0];

    std::string peerAddress, clientAddress;
    UINT peerPort = 0, clientPort = 0;
    ASSERT_TRUE(server.GetPeerName(peerAddress, peerPort));
    ASSERT_TRUE(client.GetSockName(clientAddress, clientPort));
    EXPECT_EQ(peerAddress, "127.0.0.1");
    EXPECT_EQ(peerPort, clientPort);

    const std::string up = pattern(3000) + std::string(1, '\0');
    server.onReceive = [](Recorder& me, int) { me.receiveOnce(); };
    ASSERT_EQ(client.Send(up.data(), int(up.size())), int(up.size()));
    ASSERT_TRUE(pumpUntil([&] { return server.received.size() == up.size(); }));
    EXPECT_EQ(server.received, up);

    client.onReceive = [](Recorder& me, int) { me.receiveOnce(); };
    ASSERT_EQ(server.Send("down", 4), 4);
    ASSERT_TRUE(pumpUntil([&] { return client.received == "down"; }));
    DWORD waiting = 99;
    EXPECT_TRUE(client.IOCtl(FIONREAD, &waiting));
    EXPECT_EQ(waiting, 0u);
}

TEST(AsyncSocket, FullBufferWouldBlockAndOnSendComesOnceWhenRoomReturns)
{
    Listener listener;
    ASSERT_TRUE(listener.created);
    RawPeer peer;
    const int small = 4096;
    setsockopt(peer.fd.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_TRUE(peer.connectTo(listener.port()));
    ASSERT_TRUE(pumpUntil([&] { return listener.accepted.size() == 1 && listener.accepted[0]->sends == 1; }));
    Recorder& server = *listener.accepted[0];
    ASSERT_TRUE(server.SetSockOpt(SO_SNDBUF, &small, sizeof small));

    const std::string stream = pattern(4 << 20);
    std::size_t sent = 0;
    for (;;) {
        const int n = server.Send(stream.data() + sent, 65536);
        if (n == SOCKET_ERROR)
            break;
        sent += static_cast<std::size_t>(n);
        ASSERT_LT(sent + 65536, stream.size()) << "the peer never pushed back";
    }
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    pumpFor(100);
    EXPECT_EQ(server.sends, 1) << "no OnSend while the buffer stays full";

    // Each OnSend sends until the next would-block; the peer reads everything.
    server.onSend = [&](Recorder& me, int) {
        while (sent < stream.size()) {
            const int n = me.Send(stream.data() + sent, int(std::min<std::size_t>(65536, stream.size() - sent)));
            if (n == SOCKET_ERROR)
                return;
            sent += static_cast<std::size_t>(n);
        }
    };
    std::string got;
    ASSERT_TRUE(pumpUntil([&] { got += peer.drain(); return got.size() == stream.size(); }, 20000));
    EXPECT_EQ(got, stream);
    EXPECT_GE(server.sends, 2);
}

struct PeerEnding {
    const char* name;
    std::string peerSends;
    bool reset;
    int closeCode;
    friend void PrintTo(const PeerEnding& c, std::ostream* os) { *os << c.name; }
};

class PeerEnds : public ::testing::TestWithParam<PeerEnding> {};

TEST_P(PeerEnds, ConnectionTheDataFirstThenOnCloseOnceAndTheHandlerMayDestroyItsSocket)
{
    const PeerEnding& c = GetParam();
    Listener listener;
    ASSERT_TRUE(listener.created);
    auto peer = std::make_unique<RawPeer>();
    ASSERT_TRUE(peer->connectTo(listener.port()));
    ASSERT_TRUE(pumpUntil([&] { return listener.accepted.size() == 1; }));
    std::unique_ptr<Recorder> server = std::move(listener.accepted[0]);
    std::string received;
    int closeCode = -1, closes = 0;
    server->onReceive = [&](Recorder& me, int) { me.receiveOnce(); received = me.received; };
    server->onClose = [&](Recorder& me, int code) {
        EXPECT_EQ(received, c.peerSends) << "OnClose before the data was taken";
        closeCode = code;
        ++closes;
        EXPECT_EQ(&me, server.get());
        server.reset();  // as the relay does: the client leaves inside its own notification
    };
    if (!c.peerSends.empty())
        peer->send(c.peerSends);
    if (c.reset)
        peer->reset();
    else
        peer.reset();
    ASSERT_TRUE(pumpUntil([&] { return closes == 1; }));
    pumpFor(50);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(closeCode, c.closeCode);
    EXPECT_EQ(received, c.peerSends);
}

INSTANTIATE_TEST_SUITE_P(Endings, PeerEnds, ::testing::Values(
    PeerEnding {"graceful", "", false, 0},
    PeerEnding {"gracefulAfterData", "last words" + std::string(1, '\0') + "!", false, 0},
    PeerEnding {"reset", "", true, WSAECONNRESET}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AsyncSocket, ASecondListenerOnAPortBeingListenedOnFails)
{
    Listener first(0, nullptr);
    ASSERT_TRUE(first.created);
    Recorder second;
    EXPECT_FALSE(second.Create(first.port()));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEADDRINUSE);
    EXPECT_EQ(second.m_hSocket, INVALID_SOCKET);
}

TEST(AsyncSocket, ARestartedListenerBindsWhileAnAcceptedConnectionLivesOn)
{
    auto first = std::make_unique<Listener>(0, nullptr);
    ASSERT_TRUE(first->created);
    const UINT port = first->port();
    RawPeer peer;
    ASSERT_TRUE(peer.connectTo(port));
    ASSERT_TRUE(pumpUntil([&] { return first->accepted.size() == 1; }));
    std::unique_ptr<Recorder> survivor = std::move(first->accepted[0]);
    first.reset();

    Listener restarted(port, nullptr);
    ASSERT_TRUE(restarted.created) << CAsyncSocket::GetLastError();
    ASSERT_EQ(survivor->Send("still here", 10), 10);
    std::string got;
    ASSERT_TRUE(pumpUntil([&] { got += peer.drain(); return got == "still here"; }));
    RawPeer newcomer;
    ASSERT_TRUE(newcomer.connectTo(port));
    ASSERT_TRUE(pumpUntil([&] { return restarted.accepted.size() == 1; }));
}

TEST(AsyncSocket, AnAcceptThatFailsForWantOfDescriptorsDoesNotSpinAndRecovers)
{
    Listener listener;
    ASSERT_TRUE(listener.created);
    int failures = 0, lastCode = 0;
    listener.socket.onAccept = [&](Recorder& me, int) {
        auto next = std::make_unique<Recorder>();
        if (me.Accept(*next)) {
            listener.accepted.push_back(std::move(next));
        } else {
            ++failures;
            lastCode = CAsyncSocket::GetLastError();
        }
    };
    // A first connection is taken normally; the sanitizers also settle their caches with it,
    // since they need descriptors of their own to check memory later.
    RawPeer first;
    ASSERT_TRUE(first.connectTo(listener.port()));
    ASSERT_TRUE(pumpUntil([&] { return listener.accepted.size() == 1; }));

    RawPeer peer;
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit exhausted = saved;
    exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    ASSERT_TRUE(peer.connectTo(listener.port()));  // completes in the kernel's backlog
    const bool failed = pumpUntil([&] { return failures >= 1; });
    pumpFor(500);  // a spinning accept would fail thousands of times meanwhile
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_TRUE(failed);
    EXPECT_EQ(lastCode, WSAEMFILE);
    EXPECT_LE(failures, 10) << "the failing accept was retried without rest";
    ASSERT_TRUE(pumpUntil([&] { return listener.accepted.size() == 2; }));
}

TEST(AsyncSocket, ANotificationLeftUnreadRestsUntilTheNextReceive)
{
    Listener listener;
    ASSERT_TRUE(listener.created);
    RawPeer peer;
    ASSERT_TRUE(peer.connectTo(listener.port()));
    ASSERT_TRUE(pumpUntil([&] { return listener.accepted.size() == 1; }));
    Recorder& server = *listener.accepted[0];
    peer.send("xy");
    ASSERT_TRUE(pumpUntil([&] { return server.receives == 1; }));
    pumpFor(200);
    EXPECT_EQ(server.receives, 1);

    char one = 0;
    ASSERT_EQ(server.Receive(&one, 1), 1);
    EXPECT_EQ(one, 'x');
    ASSERT_TRUE(pumpUntil([&] { return server.receives == 2; })) << "Receive did not re-arm";
}

TEST(AsyncSocket, ARefusedConnectionIsReportedByOnConnect)
{
    UINT port = 0;
    {
        Listener gone;
        ASSERT_TRUE(gone.created);
        port = gone.port();
    }
    Recorder client;
    ASSERT_TRUE(client.Create());
    EXPECT_FALSE(client.Connect("127.0.0.1", port));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; }));
    EXPECT_EQ(client.connectCode, WSAECONNREFUSED);
    pumpFor(50);
    EXPECT_EQ(client.sends, 0);
    EXPECT_EQ(client.closes, 0);
}

TEST(AsyncSocket, UrgentDataIsReportedAndReadWithMsgOob)
{
    Listener listener;
    ASSERT_TRUE(listener.created);
    RawPeer peer;
    ASSERT_TRUE(peer.connectTo(listener.port()));
    ASSERT_TRUE(pumpUntil([&] { return listener.accepted.size() == 1; }));
    Recorder& server = *listener.accepted[0];
    char urgentByte = 0;
    server.onUrgent = [&](Recorder& me, int) { me.Receive(&urgentByte, 1, MSG_OOB); };
    ASSERT_EQ(::send(peer.fd.get(), "!", 1, MSG_OOB | MSG_NOSIGNAL), 1);
    ASSERT_TRUE(pumpUntil([&] { return urgentByte == '!'; }));
}

TEST(AsyncSocket, CallsOnAnEmptySocketFailWithNotASocket)
{
    Recorder empty;
    char byte = 0;
    EXPECT_EQ(empty.Send(&byte, 1), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAENOTSOCK);
    EXPECT_EQ(empty.Receive(&byte, 1), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAENOTSOCK);
    EXPECT_FALSE(empty.Listen());
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAENOTSOCK);
    // What an unresolvable name gives depends on the machine's name service; socketerrors_test
    // has the mapping as a table.
}

}  // namespace

namespace {

// A caller that must block (the socket control's synchronous connect) binds, connects and waits
// for the connect to end, then learns the outcome from SO_ERROR; the OnConnect still follows.
TEST(AsyncSocket, BindAndWaitWritableServeASynchronousConnect)
{
    Listener listener;
    ASSERT_TRUE(listener.created);
    Recorder client;
    ASSERT_TRUE(client.Create(0, SOCK_STREAM, FD_ALL_EVENTS));
    ASSERT_TRUE(client.Bind(0, "127.0.0.1"));
    sockaddr_in remote {};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(listener.port()));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!client.Connect(reinterpret_cast<const sockaddr*>(&remote), sizeof remote)) {
        ASSERT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    }
    ASSERT_TRUE(client.WaitWritable(60000));
    int error = -1;
    int length = sizeof error;
    ASSERT_TRUE(client.GetSockOpt(SO_ERROR, &error, &length));
    EXPECT_EQ(error, 0);
    ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; }));
    EXPECT_EQ(client.connectCode, 0);

    Recorder second;
    ASSERT_TRUE(second.Create());
    EXPECT_FALSE(second.Bind(listener.port(), "127.0.0.1"));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEADDRINUSE);
    Recorder empty;
    EXPECT_FALSE(empty.Bind(0));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAENOTSOCK);
    EXPECT_FALSE(empty.WaitWritable(0));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAENOTSOCK);
}

}  // namespace
