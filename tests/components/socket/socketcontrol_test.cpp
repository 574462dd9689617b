// The socket control created through CSkt by CoCreateInstance from the registered
// libsocketctrl.so in a fresh prefix, against real loopback peers: the DISPID table, the events
// in order, the OnError codes of each call, linger and buffer sizes, the receive count's cap,
// and sends to a peer that reads slowly or not at all.
#include "components/host/skt.h"
#include "components/host/sktcontract.h"
#include "tests/components/socket/loopbackpeer.h"

#include "platform/com/library.h"
#include "platform/com/runtime.h"
#include "tests/support/support.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace tidewire::host;
using tidewire::test::LoopbackPeer;
using tidewire::test::RefusingPort;
using tidewire::test::TempPrefix;

constexpr UINT kControlId = 61447;
constexpr LONG kLoopback = 0x7F000001;
constexpr int kBoundMs = 30000;  // last-resort bound of event waits

// A VARIANT holding a zero-filled one-dimensional byte array.
struct ByteArray : tidewire::com::Variant {
    explicit ByteArray(std::size_t size, const std::string& bytes = {})
    {
        vt = VT_ARRAY | VT_UI1;
        parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
        std::copy(bytes.begin(), bytes.end(), static_cast<char*>(parray->pvData));
    }
    std::string bytes(std::size_t count) const { return std::string(static_cast<const char*>(parray->pvData), count); }
};

// The descriptor of this process's TCP socket bound to `localPort`, or -1.
int socketWithLocalPort(std::uint16_t localPort)
{
    DIR* folder = opendir("/proc/self/fd");
    int found = -1;
    while (dirent* entry = folder ? readdir(folder) : nullptr) {
        const int fd = atoi(entry->d_name);
        struct stat info {};
        sockaddr_in address {};
        socklen_t length = sizeof address;
        if (fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)
            && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0
            && address.sin_family == AF_INET && ntohs(address.sin_port) == localPort)
            found = fd;
    }
    if (folder)
        closedir(folder);
    return found;
}

int intOption(int fd, int option)
{
    int value = 0;
    socklen_t length = sizeof value;
    getsockopt(fd, SOL_SOCKET, option, &value, &length);
    return value;
}

// A shown widget that counts its paints.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

class SocketControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tidewire::com::SharedLibrary library(tidewire::test::builtLibrary("libsocketctrl.so"));
        ASSERT_TRUE(library.loaded()) << library.error();
        auto registerServer = library.function<HRESULT (*)()>("DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        sinks.add(kControlId, kSktEventOnConnect, [this](DISPPARAMS&) {
            events.push_back(insideConnect ? "connect inside Connect" : "connect");
        });
        sinks.add(kControlId, kSktEventOnReceive, [this](DISPPARAMS&) {
            events.push_back("receive");
            if (onReceive)
                onReceive();
        });
        sinks.add(kControlId, kSktEventOnClose, [this](DISPPARAMS&) {
            events.push_back("close");
            if (onClose)
                onClose();
        });
        sinks.addShortRef(kControlId, kSktEventOnError, [this](SHORT code) {
            events.push_back("error " + std::to_string(code));
        });
    }
    void TearDown() override
    {
        if (skt)
            skt->DestroyWindow();
        skt.reset();
        view.reset();
        CoUninitialize();
        unsetenv("TIDEWIRE_TEST_SEND_TIMEOUT_MS");
    }
    bool create()
    {
        view = std::make_unique<QWidget>();
        skt = std::make_unique<CSkt>();
        return skt->Create("Brackenford WinSock", WS_CHILD, ControlRect {}, view.get(), kControlId, &sinks);
    }
    BOOL connect(LONG address, LONG port, SHORT protocol = kSocketProtocolTcp)
    {
        insideConnect = true;
        const BOOL connected = skt->Connect(protocol, address, port);
        insideConnect = false;
        return connected;
    }
    // Creates the control and connects it to the peer.
    void connectToPeer()
    {
        ASSERT_TRUE(create()) << std::hex << skt->lastResult();
        ASSERT_TRUE(connect(kLoopback, peer.port()));
        ASSERT_TRUE(peer.accept());
        events.clear();
    }
    // The client's drain loop: read what is counted, in reads of that size, until nothing waits.
    std::string drain()
    {
        std::string bytes;
        for (SHORT n; (n = skt->GetReceiveCount()) > 0;) {
            ByteArray buffer(static_cast<std::size_t>(n) + 1);
            skt->SetReceiveLen(n);
            const LONG read = skt->ReceiveB(&buffer);
            bytes += buffer.bytes(static_cast<std::size_t>(read));
        }
        return bytes;
    }
    bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kBoundMs); }
    bool sendBytes(const std::string& bytes)
    {
        ByteArray buffer(bytes.size(), bytes);
        return skt->SendB(&buffer, static_cast<LONG>(bytes.size())) != FALSE;
    }

    TempPrefix prefix;
    LoopbackPeer peer;
    CEventSinkMap sinks;
    std::vector<std::string> events;
    bool insideConnect = false;
    std::function<void()> onReceive;
    std::function<void()> onClose;
    std::unique_ptr<QWidget> view;
    std::unique_ptr<CSkt> skt;
};

TEST_F(SocketControlTest, EveryMemberHasItsDispidAndKind)
{
    ASSERT_TRUE(create());
    struct Member {
        const char16_t* name;
        DISPID dispid;
        WORD kind;
    };
    const Member members[] = {
        {u"NameToAddr", 37, DISPATCH_METHOD}, {u"Connect", 34, DISPATCH_METHOD},
        {u"ReceiveCount", 8, DISPATCH_PROPERTYGET}, {u"ReceiveLen", 7, DISPATCH_PROPERTYPUT},
        {u"ReceiveB", 50, DISPATCH_METHOD}, {u"SendB", 51, DISPATCH_METHOD},
        {u"Disconnect", 36, DISPATCH_METHOD},
    };
    IDispatch* dispatch = skt->dispatch();
    for (const Member& member : members) {
        SCOPED_TRACE(std::u16string(member.name).size());
        LPOLESTR name = const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(member.name));
        DISPID dispid = DISPID_UNKNOWN;
        ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &dispid), S_OK);
        EXPECT_EQ(dispid, member.dispid);
        // A call of another kind is not that member.
        const WORD other = member.kind == DISPATCH_METHOD ? DISPATCH_PROPERTYPUT : DISPATCH_METHOD;
        DISPPARAMS none {nullptr, nullptr, 0, 0};
        EXPECT_EQ(dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, other, &none, nullptr, nullptr, nullptr),
                  DISP_E_MEMBERNOTFOUND);
    }
    CLSID byProgId {};
    ASSERT_EQ(CLSIDFromProgID(u"DistinctSocket.SocketCtrl", &byProgId), S_OK);
    EXPECT_EQ(byProgId, CLSID_SocketCtrl);
}

TEST_F(SocketControlTest, NameToAddrGivesHostByteOrderAndZeroWhenUnresolved)
{
    ASSERT_TRUE(create());
    const std::pair<const char*, LONG> cases[] = {
        {"127.0.0.1", kLoopback},
        {"10.1.2.3", 0x0A010203},
        {"192.168.200.254", static_cast<LONG>(0xC0A8C8FEu)},
        {"localhost", kLoopback},  // not dotted: the resolver (from the hosts file)
        {"", 0},
    };
    for (const auto& [host, address] : cases)
        EXPECT_EQ(skt->NameToAddr(host), address) << host;
}

TEST_F(SocketControlTest, EventsComeInOrderAndCloseOnlyOnce)
{
    ASSERT_TRUE(create());
    ASSERT_TRUE(connect(kLoopback, peer.port()));
    EXPECT_EQ(events, std::vector<std::string> {"connect inside Connect"});
    ASSERT_TRUE(peer.accept());
    EXPECT_TRUE(connect(kLoopback, peer.port()));  // connected: TRUE at once, nothing fired
    EXPECT_EQ(events.size(), 1u);

    // Both directions carry every byte value, 0x00 included.
    const std::string toPeer("\x17 typed\0\xff", 10);
    ASSERT_TRUE(sendBytes(toPeer));
    EXPECT_EQ(peer.read(toPeer.size()), toPeer);
    std::string received;
    onReceive = [&] { received += drain(); };
    const std::string fromPeer("screen\0\x1b[H\x9b", 12);
    peer.write(fromPeer);
    ASSERT_TRUE(waitFor([&] { return received.size() >= fromPeer.size(); }));
    EXPECT_EQ(received, fromPeer);

    // What the peer sends before it closes is read before OnClose, which comes once.
    peer.write("last words");
    peer.closeConnection();
    ASSERT_TRUE(waitFor([&] { return !events.empty() && events.back() == "close"; }));
    EXPECT_EQ(received, fromPeer + "last words");
    EXPECT_EQ(std::count(events.begin(), events.end(), "close"), 1);
    EXPECT_EQ(events.front(), "connect inside Connect");
    events.clear();
    EXPECT_TRUE(skt->Disconnect());  // already closed: nothing happens
    QTest::qWait(0);
    EXPECT_TRUE(events.empty());
}

TEST_F(SocketControlTest, DisconnectClosesGracefullyAndReportsCloseOnce)
{
    connectToPeer();
    ASSERT_TRUE(sendBytes("bye"));
    EXPECT_TRUE(skt->Disconnect());
    EXPECT_EQ(events, std::vector<std::string> {"close"});
    EXPECT_EQ(peer.read(3), "bye");
    EXPECT_TRUE(peer.sawEndOfStream());
    EXPECT_TRUE(skt->Disconnect());
    EXPECT_EQ(events.size(), 1u);

    // A new connection gets its own OnClose.
    LoopbackPeer second;
    ASSERT_TRUE(connect(kLoopback, second.port()));
    ASSERT_TRUE(second.accept());
    EXPECT_TRUE(skt->Disconnect());
    EXPECT_EQ(events, (std::vector<std::string> {"close", "connect inside Connect", "close"}));
}

TEST_F(SocketControlTest, ConnectFailuresReportTheirCodeThenFalse)
{
    ASSERT_TRUE(create());
    RefusingPort refusing;
    struct Case {
        const char* what;
        SHORT protocol;
        LONG address;
        LONG port;
        const char* event;
    };
    const Case cases[] = {
        {"address 0", kSocketProtocolTcp, 0, 5023, "error 7"},
        {"refused", kSocketProtocolTcp, kLoopback, refusing.port(), "error 10"},
        {"not TCP", 1, kLoopback, peer.port(), "error 28"},
        {"port 0", kSocketProtocolTcp, kLoopback, 0, "error 31"},
        {"port past 65535", kSocketProtocolTcp, kLoopback, 70000, "error 31"},
    };
    for (const Case& c : cases) {
        events.clear();
        EXPECT_FALSE(connect(c.address, c.port, c.protocol)) << c.what;
        EXPECT_EQ(events, std::vector<std::string> {c.event}) << c.what;
    }
}

TEST_F(SocketControlTest, CallsWhileNotConnectedReportCodes19To21)
{
    ASSERT_TRUE(create());
    ByteArray buffer(8, "abc");
    EXPECT_EQ(skt->ReceiveB(&buffer), 0);
    EXPECT_EQ(skt->GetReceiveCount(), 0);
    EXPECT_FALSE(skt->SendB(&buffer, 3));
    EXPECT_FALSE(skt->SendB(&buffer, 0));  // the empty send is still made, and refused
    EXPECT_TRUE(skt->Disconnect());        // unconnected: TRUE and nothing
    EXPECT_EQ(events, (std::vector<std::string> {"error 19", "error 20", "error 21", "error 21"}));
}

TEST_F(SocketControlTest, ReadsTakeAtMostReceiveLenAndTheArraysSize)
{
    connectToPeer();
    peer.write("0123456789abcdef");
    ASSERT_TRUE(waitFor([&] { return skt->GetReceiveCount() == 16; }));
    struct Case {
        SHORT receiveLen;
        std::size_t arraySize;
        const char* expected;
    };
    const Case cases[] = {{5, 10, "01234"}, {100, 3, "567"}, {0, 10, ""}, {-1, 10, ""}, {20, 20, "89abcdef"}};
    for (const Case& c : cases) {
        ByteArray buffer(c.arraySize);
        skt->SetReceiveLen(c.receiveLen);
        const LONG read = skt->ReceiveB(&buffer);
        EXPECT_EQ(buffer.bytes(static_cast<std::size_t>(read)), c.expected) << c.receiveLen << " " << c.arraySize;
    }
    EXPECT_EQ(skt->GetReceiveCount(), 0);
    EXPECT_TRUE(events.empty() || events == std::vector<std::string> {"receive"});
}

TEST_F(SocketControlTest, BadBuffersAreRefusedAndTheEmptySendPutsNothingOnTheWire)
{
    connectToPeer();
    ByteArray three(3, "xyz");
    EXPECT_FALSE(skt->SendB(&three, 4));
    EXPECT_EQ(skt->lastResult(), E_INVALIDARG);
    EXPECT_FALSE(skt->SendB(&three, -1));
    tidewire::com::Variant number = tidewire::com::Variant::i4(5);
    EXPECT_FALSE(skt->SendB(&number, 1));
    EXPECT_EQ(skt->lastResult(), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(skt->ReceiveB(&number), 0);
    EXPECT_EQ(skt->lastResult(), DISP_E_TYPEMISMATCH);

    EXPECT_TRUE(skt->SendB(&three, 0));
    EXPECT_TRUE(skt->SendB(&three, 2));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(peer.read(2), "xy");  // nothing came before the two bytes
}

TEST_F(SocketControlTest, TheConnectionLingersThreeSecondsWithTheSystemsBufferSizes)
{
    connectToPeer();
    const int fd = socketWithLocalPort(peer.remotePort());
    ASSERT_GE(fd, 0);
    linger lingering {};
    socklen_t length = sizeof lingering;
    ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_LINGER, &lingering, &length), 0);
    EXPECT_EQ(lingering.l_onoff, 1);
    EXPECT_EQ(lingering.l_linger, 3);

    // A socket left with the system's sizes, connected the same way, is the reference.
    LoopbackPeer other;
    const int reference = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(other.port());
    ASSERT_EQ(::connect(reference, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_GE(intOption(fd, SO_SNDBUF), intOption(reference, SO_SNDBUF));
    EXPECT_GE(intOption(fd, SO_RCVBUF), intOption(reference, SO_RCVBUF));
    ::close(reference);
}

TEST_F(SocketControlTest, ReceiveCountStopsAt32767AndTheDrainLoopTakesEverything)
{
    connectToPeer();
    std::string block(40000, 'x');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>('a' + i % 26);
    peer.write(block);
    ASSERT_TRUE(waitFor([&] { return skt->GetReceiveCount() == 32767; }));
    EXPECT_EQ(drain(), block);
    EXPECT_TRUE(std::all_of(events.begin(), events.end(), [](const std::string& e) { return e == "receive"; }));
}

TEST_F(SocketControlTest, SendToAPeerThatStopsReadingGivesUpAfterTheTimeOutAndKeepsPainting)
{
    setenv("TIDEWIRE_TEST_SEND_TIMEOUT_MS", "300", 1);
    connectToPeer();
    PaintCounter window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int paintsBefore = window.paints;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        window.update();
    });
    ticker.start(1);

    // More than both sides' buffers can hold while the peer reads nothing.
    ByteArray buffer(64u << 20);
    EXPECT_FALSE(skt->SendB(&buffer, static_cast<LONG>(64u << 20)));
    EXPECT_EQ(events, std::vector<std::string> {"error 22"});
    EXPECT_GT(ticks, 0);
    EXPECT_GT(window.paints, paintsBefore);
    peer.closeConnection();  // unread bytes: the peer resets, so closing here does not linger
}

TEST_F(SocketControlTest, ASendLargerThanTheBuffersCompletesWhileThePeerReads)
{
    connectToPeer();
    const std::size_t size = 16u << 20;
    std::string sent(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        sent[i] = static_cast<char>(i * 7 % 251);
    std::string got;
    std::thread reader([&] { got = peer.read(size); });
    ByteArray buffer(size, sent);
    EXPECT_TRUE(skt->SendB(&buffer, static_cast<LONG>(size)));
    reader.join();
    EXPECT_TRUE(got == sent);
    EXPECT_TRUE(events.empty());
}

TEST_F(SocketControlTest, AHandlerMayDestroyTheControlOnClose)
{
    connectToPeer();
    onClose = [&] { skt->DestroyWindow(); };
    peer.closeConnection();
    ASSERT_TRUE(waitFor([&] { return !events.empty() && events.back() == "close"; }));
    EXPECT_FALSE(skt->Disconnect());  // the window has no control any more
    EXPECT_EQ(skt->lastResult(), E_POINTER);
}

}  // namespace
