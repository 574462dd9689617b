// CSkt with the registered libsocketctrl.so: the control's window is a hidden child of the
// wrapper, events reach the sink map under the wrapper's id, and a wrapper without its control
// (not registered) fails creation and gives FALSE or 0 from every call.
#include "components/host/skt.h"
#include "components/host/sktcontract.h"

#include "platform/com/library.h"
#include "platform/com/runtime.h"
#include "tests/support/support.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

using namespace tidewire::host;
using tidewire::test::TempPrefix;

constexpr UINT kSocketId = 61447;

class HostedSocket : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(registration("DllRegisterServer"), S_OK);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override
    {
        skt.DestroyWindow();
        CoUninitialize();
    }
    HRESULT registration(const char* entry)
    {
        tidewire::com::SharedLibrary library(tidewire::test::builtLibrary("libsocketctrl.so"));
        auto function = library.function<HRESULT (*)()>(entry);
        return function ? function() : E_FAIL;
    }
    bool create(const CEventSinkMap* sinks = nullptr)
    {
        return skt.Create("Brackenford WinSock", WS_CHILD, ControlRect {}, &view, kSocketId, sinks);
    }

    TempPrefix prefix;
    QWidget view;
    CSkt skt;
};

TEST_F(HostedSocket, TheControlsWindowIsAHiddenChildOfTheWrapper)
{
    ASSERT_TRUE(create()) << std::hex << skt.lastResult();
    view.show();
    EXPECT_EQ(skt.parentWidget(), &view);
    EXPECT_EQ(skt.GetDlgCtrlID(), kSocketId);
    EXPECT_FALSE(skt.isVisible());
    auto* window = view.findChild<QWidget*>(QStringLiteral("control%1").arg(kSocketId));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), &skt);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Brackenford WinSock"));
}

TEST_F(HostedSocket, EventsReachTheSinkMapUnderTheWrappersId)
{
    CEventSinkMap sinks;
    std::vector<SHORT> codes;
    sinks.addShortRef(kSocketId, kSktEventOnError, [&](SHORT code) { codes.push_back(code); });
    sinks.addShortRef(kSocketId + 1, kSktEventOnError, [&](SHORT) { codes.push_back(-1); });
    ASSERT_TRUE(create(&sinks));
    EXPECT_FALSE(skt.Connect(kSocketProtocolTcp, 0, 5023));
    EXPECT_EQ(skt.GetReceiveCount(), 0);
    EXPECT_EQ(codes, (std::vector<SHORT> {kSktErrNoRemoteAddress, kSktErrCountNotConnected}));

    skt.DestroyWindow();  // the sink is cut: nothing reaches the map afterwards
    EXPECT_FALSE(skt.Connect(kSocketProtocolTcp, 0, 5023));
    EXPECT_EQ(codes.size(), 2u);
}

TEST_F(HostedSocket, AnUnregisteredControlFailsCreationAndEveryCall)
{
    ASSERT_EQ(registration("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(create());
    EXPECT_EQ(skt.lastResult(), REGDB_E_CLASSNOTREG);
    tidewire::com::Variant buffer;
    EXPECT_EQ(skt.NameToAddr("127.0.0.1"), 0);
    EXPECT_FALSE(skt.Connect(kSocketProtocolTcp, 0x7F000001, 5023));
    EXPECT_EQ(skt.GetReceiveCount(), 0);
    EXPECT_EQ(skt.ReceiveB(&buffer), 0);
    EXPECT_FALSE(skt.SendB(&buffer, 0));
    EXPECT_FALSE(skt.Disconnect());
    EXPECT_EQ(skt.lastResult(), E_POINTER);
}

}  // namespace
