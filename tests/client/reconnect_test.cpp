// "Reconnect Automatically" with the real server going away and coming back: the client tries
// every 2 s with the same address, counts the tries in the status bar without a box, and on the
// new connection sends its one 0x17, with KeyGuard as it was. Off by default and kept in the hive.
#include "tests/client/clientfixture.h"

#include "client/clientstrings.h"
#include "client/mainfrm.h"
#include "client/settings.h"

#include <QTest>
#include <csignal>

namespace tidewire::test {
namespace {

const std::string kConnectByte(1, '\x17');

TEST_F(ClientTest, ReconnectAutomaticallyComesBackWithTheServerAndOneConnectByte)
{
    startServer();
    ASSERT_TRUE(startClient());
    EXPECT_FALSE(checked(ID_FILE_RECONNECT));  // off unless chosen
    command(ID_FILE_RECONNECT);
    EXPECT_TRUE(checked(ID_FILE_RECONNECT));
    command(ID_KEYGUARD_OFF);
    connectTo("127.0.0.1");

    EXPECT_EQ(0, server->stop(SIGTERM));
    ASSERT_TRUE(waitConnected(false));
    // Nothing listens now: each try fails, is counted, and shows no box.
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusText().contains(QStringLiteral("try 2 failed")); }, 30000))
        << statusText().toStdString();
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("Reconnecting to 127.0.0.1, try 2 failed: 127.0.0.1:5023: ")))
        << statusText().toStdString();
    EXPECT_TRUE(boxes.empty());

    startServer();  // its own start byte at the device
    ASSERT_TRUE(waitConnected(true, 30000));
    EXPECT_EQ(deviceRead(1), kConnectByte);
    // KeyGuard is still off: the typed key follows the one connect byte, nothing between.
    QTest::keyClick(view()->GetTerminal()->controlWidget(), Qt::Key_K);
    EXPECT_EQ(deviceRead(1), "k");
    EXPECT_EQ(statusText(), "Connected to 127.0.0.1  |  KeyGuard off: typing goes to the device");
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
}

TEST_F(ClientTest, ReconnectAutomaticallyIsKeptAndTurningItOffStopsTheTries)
{
    ASSERT_TRUE(startClient());
    command(ID_FILE_RECONNECT);
    stopClient();
    const std::optional<SettingValue> stored = ReadSettingValue(clientSettingNames().reconnect.get());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, "1");

    startServer();
    ASSERT_TRUE(startClient());
    EXPECT_TRUE(checked(ID_FILE_RECONNECT));
    connectTo("127.0.0.1");
    EXPECT_EQ(0, server->stop(SIGTERM));
    ASSERT_TRUE(waitConnected(false));
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("Reconnecting to 127.0.0.1")));

    command(ID_FILE_RECONNECT);
    EXPECT_FALSE(checked(ID_FILE_RECONNECT));
    EXPECT_EQ(statusText(), "Disconnected  |  KeyGuard on: watching only");
    EXPECT_EQ(view()->GetReconnectTries(), 0);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace tidewire::test
