// The real client in process against the real server and a pty device: connecting, the one 0x17
// per connection, KeyGuard, the receive path, the server closing, the address dialog, socket
// errors and the settings kept through BKRegEdit.
#include "tests/client/clientfixture.h"

#include "client/clientstrings.h"
#include "client/mainfrm.h"
#include "client/settings.h"
#include "client/socketerrors.h"
#include "platform/com/errortext.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <fstream>

namespace tidewire::test {
namespace {

const std::string kConnectByte(1, '\x17');

TEST_F(ClientTest, FirstStartHasKeyGuardOnAndIdleCommandStates)
{
    ASSERT_TRUE(startClient());
    EXPECT_EQ(m_app->frame()->windowTitle(), "Tidewire - Client");
    EXPECT_EQ(appName(), "Tidewire");
    EXPECT_EQ(view()->GetKeyGuard(), 1);
    EXPECT_TRUE(enabled(ID_FILE_CONNECT));
    EXPECT_FALSE(enabled(ID_FILE_DISCONNECT));
    EXPECT_FALSE(enabled(ID_OPTIONS_COLORS));
    EXPECT_TRUE(enabled(ID_TCPIP_SERVERINFO));
    EXPECT_TRUE(enabled(ID_HELP_CONTENTS));
    EXPECT_TRUE(checked(ID_KEYGUARD_ON));
    EXPECT_FALSE(checked(ID_KEYGUARD_OFF));
    EXPECT_EQ(statusText(), "Disconnected  |  KeyGuard on: watching only");
}

TEST_F(ClientTest, KeyGuardOnPassesOnlyTheConnectByteAndOffPassesEverything)
{
    startServer();
    ASSERT_TRUE(startClient());
    connectTo("127.0.0.1");
    EXPECT_TRUE(enabled(ID_OPTIONS_COLORS));
    EXPECT_FALSE(enabled(ID_FILE_CONNECT));
    EXPECT_EQ(statusText(), "Connected to 127.0.0.1  |  KeyGuard on: watching only");
    QWidget* terminal = view()->GetTerminal()->controlWidget();

    // Typed keys: 'a' is dropped, Ctrl+W (0x17) passes. One pasted event 0x17 a 0x17: two bytes.
    QTest::keyClick(terminal, Qt::Key_A);
    QTest::keyClick(terminal, Qt::Key_W, Qt::ControlModifier);
    QApplication::clipboard()->setText(QStringLiteral("\x17" "a" "\x17"));
    QTest::mouseClick(terminal, Qt::MiddleButton);

    command(ID_KEYGUARD_OFF);
    EXPECT_TRUE(checked(ID_KEYGUARD_OFF));
    EXPECT_FALSE(checked(ID_KEYGUARD_ON));
    EXPECT_EQ(statusText(), "Connected to 127.0.0.1  |  KeyGuard off: typing goes to the device");
    QTest::keyClick(terminal, Qt::Key_B);
    // Nothing of the guarded typing came through but the three 0x17s, and nothing else since.
    EXPECT_EQ(deviceRead(4), "\x17\x17\x17" "b");

    // One terminal event's bytes go out in one piece, in order, 0x00 included.
    view()->OnTerminalData(std::string("x\0y\x17z", 5));
    EXPECT_EQ(deviceRead(5), std::string("x\0y\x17z", 5));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
}

TEST_F(ClientTest, EveryConnectionSendsExactlyOneConnectByte)
{
    startServer();
    ASSERT_TRUE(startClient());
    command(ID_KEYGUARD_OFF);
    for (const char* typed : {"p", "q"}) {
        connectTo("127.0.0.1");  // the 0x17 first
        view()->OnTerminalData(typed);
        EXPECT_EQ(deviceRead(1), typed);  // and nothing between it and the typed byte
        command(ID_FILE_DISCONNECT);
        EXPECT_FALSE(view()->IsConnected());
        EXPECT_FALSE(enabled(ID_OPTIONS_COLORS));
    }
    std::string configName;
    EXPECT_TRUE(ReadSetting(clientSettingNames().configName.get(), configName));
    EXPECT_EQ(configName, "BKVT100ConfigClient");
}

TEST_F(ClientTest, ReceivedBytesReachTheScreenAfterTrying)
{
    startServer();
    ASSERT_TRUE(startClient());
    connectTo("127.0.0.1");
    EXPECT_TRUE(waitForScreen(QStringLiteral("Trying...")));
    com1.deviceWrite("\r\nHELLO from the device\r\n");
    EXPECT_TRUE(waitForScreen(QStringLiteral("HELLO from the device"))) << screenText().toStdString();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ClientTest, ServerCloseLeavesTheScreenReenablesConnectAndTypingThenReportsNotConnected)
{
    startServer();
    ASSERT_TRUE(startClient());
    connectTo("127.0.0.1");
    com1.deviceWrite("\r\nLAST SCREEN\r\n");
    ASSERT_TRUE(waitForScreen(QStringLiteral("LAST SCREEN")));

    EXPECT_EQ(0, server->stop(SIGTERM));
    ASSERT_TRUE(waitConnected(false));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(screenText().contains(QStringLiteral("LAST SCREEN")));
    EXPECT_TRUE(enabled(ID_FILE_CONNECT));
    EXPECT_FALSE(enabled(ID_OPTIONS_COLORS));
    EXPECT_EQ(statusText(), "Disconnected  |  KeyGuard on: watching only");

    // KeyGuard on still makes the (empty) send, which reports the missing connection per key.
    QWidget* terminal = view()->GetTerminal()->controlWidget();
    QTest::keyClick(terminal, Qt::Key_A);
    QTest::keyClick(terminal, Qt::Key_B);
    EXPECT_EQ(boxTexts(), (std::vector<QString> {"Error: Connect to send data.", "Error: Connect to send data."}));
    EXPECT_EQ(boxes.front().caption, "Tidewire");
}

TEST_F(ClientTest, NoStoredAddressOpensTheDialogAndOkConnects)
{
    startServer();
    ASSERT_TRUE(startClient());
    QString shownAtOpen = QStringLiteral("unset");
    answerNextDialog([&](QDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QString::number(IDC_SERVER_ADDRESS));
        ASSERT_NE(edit, nullptr);
        shownAtOpen = edit->text();
        EXPECT_EQ(dialog->windowTitle(), "Server Info");
        edit->setText(QStringLiteral("127.0.0.1"));
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isDefault())
                button->click();
    });
    command(ID_FILE_CONNECT);
    EXPECT_EQ(shownAtOpen, "");
    EXPECT_TRUE(view()->IsConnected());
    EXPECT_EQ(deviceRead(1), kConnectByte);
    std::string stored;
    EXPECT_TRUE(ReadSetting(clientSettingNames().ipAddress.get(), stored));
    EXPECT_EQ(stored, "127.0.0.1");
}

TEST_F(ClientTest, ServerInfoShowsTheStoredAddressAndCancelKeepsIt)
{
    ASSERT_TRUE(startClient());
    WriteStringSetting(clientSettingNames().ipAddress.get(), "10.1.2.3");
    QString shown;
    answerNextDialog([&](QDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QString::number(IDC_SERVER_ADDRESS));
        shown = edit->text();
        edit->setText(QStringLiteral("changed"));
        dialog->reject();
    });
    command(ID_TCPIP_SERVERINFO);
    EXPECT_EQ(shown, "10.1.2.3");
    std::string stored;
    EXPECT_TRUE(ReadSetting(clientSettingNames().ipAddress.get(), stored));
    EXPECT_EQ(stored, "10.1.2.3");
}

TEST_F(ClientTest, AnEmptyOrUnresolvableAddressReportsNoRemoteHostAndStaysIdle)
{
    ASSERT_TRUE(startClient());
    for (const char* address : {"", "no-such-host.invalid"}) {
        SCOPED_TRACE(address);
        boxes.clear();
        bool dialogOpened = false;
        answerNextDialog([&](QDialog* dialog) {
            dialogOpened = true;
            dialog->reject();
        });
        WriteStringSetting(clientSettingNames().ipAddress.get(), address);
        command(ID_FILE_CONNECT);
        EXPECT_FALSE(dialogOpened);  // a stored empty text goes to NameToAddr as it is
        EXPECT_EQ(boxTexts(), std::vector<QString> {"Error: Remote host address not defined."});
        EXPECT_FALSE(view()->IsConnected());
        EXPECT_TRUE(enabled(ID_FILE_CONNECT));
    }
}

TEST_F(ClientTest, NoServerListeningReportsUnableToConnect)
{
    ASSERT_TRUE(startClient());
    WriteStringSetting(clientSettingNames().ipAddress.get(), "127.0.0.1");
    command(ID_FILE_CONNECT);
    EXPECT_EQ(boxTexts(), std::vector<QString> {"Error: Unable to connect."});
    EXPECT_FALSE(view()->IsConnected());
}

TEST_F(ClientTest, TheCommandLineHostConnectsAtOnceAndLeavesTheStoredAddress)
{
    startServer();
    WriteStringSetting(clientSettingNames().ipAddress.get(), "192.0.2.1");
    ASSERT_TRUE(startClient({QStringLiteral("127.0.0.1")}));
    ASSERT_TRUE(waitConnected(true));
    EXPECT_EQ(deviceRead(1), kConnectByte);
    std::string stored;
    EXPECT_TRUE(ReadSetting(clientSettingNames().ipAddress.get(), stored));
    EXPECT_EQ(stored, "192.0.2.1");
}

TEST_F(ClientTest, SettingsSurviveARestartThroughTheHive)
{
    ASSERT_TRUE(startClient());
    command(ID_KEYGUARD_OFF);
    stopClient();
    std::string keyGuard;
    ASSERT_TRUE(ReadSetting(clientSettingNames().keyGuard.get(), keyGuard));
    EXPECT_EQ(keyGuard, "0");

    ASSERT_TRUE(startClient());
    EXPECT_EQ(view()->GetKeyGuard(), 0);
    EXPECT_TRUE(checked(ID_KEYGUARD_OFF));
    command(ID_KEYGUARD_ON);
    stopClient();
    ASSERT_TRUE(ReadSetting(clientSettingNames().keyGuard.get(), keyGuard));
    EXPECT_EQ(keyGuard, "1");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ClientTest, ClosingWhileConnectedSavesConfigNameThenKeyGuard)
{
    startServer();
    ASSERT_TRUE(startClient());
    connectTo("127.0.0.1");
    stopClient();
    std::string configName, keyGuard;
    EXPECT_TRUE(ReadSetting(clientSettingNames().configName.get(), configName));
    EXPECT_EQ(configName, "BKVT100ConfigClient");
    EXPECT_TRUE(ReadSetting(clientSettingNames().keyGuard.get(), keyGuard));
    EXPECT_EQ(keyGuard, "1");
}

TEST_F(ClientTest, AnUnregisteredSettingsComponentFailsReadsSilentlyAndReportsTheWriteAtExit)
{
    registerComponent("libBKRegEdit.so", /*unregister=*/true);
    ASSERT_TRUE(startClient());
    EXPECT_EQ(view()->GetKeyGuard(), 1);
    EXPECT_TRUE(boxes.empty());
    stopClient();
    const QString expected = QStringLiteral("Error: Writing to registry, ")
        + QString::fromStdString(com::comErrorText(REGDB_E_CLASSNOTREG));
    EXPECT_EQ(boxTexts(), std::vector<QString> {expected});
    EXPECT_FALSE(expected.endsWith(QStringLiteral(", ")));
    EXPECT_EQ(boxes.front().caption, "Tidewire");
}

TEST_F(ClientTest, ColoursAreRefusedByAnIdleTerminalAndSavedWhenChosen)
{
    ASSERT_TRUE(startClient());
    command(ID_OPTIONS_COLORS);  // routed though greyed: the terminal is not running
    EXPECT_EQ(boxTexts(), std::vector<QString> {"Error: Unable to configure terminal colors!"});

    startServer();
    connectTo("127.0.0.1");
    boxes.clear();
    answerNextDialog([](QDialog* dialog) { dialog->accept(); });
    command(ID_OPTIONS_COLORS);
    EXPECT_TRUE(boxes.empty());
    std::ifstream ini(prefix.file("windows/vt220.ini"));
    std::string file((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("[BKVT100ConfigClient]"), std::string::npos) << file;
}

// Options > Character Encoding: DEC 8-bit and UTF-8 as radio items, offered while the terminal
// runs; UTF-8 shows the device's UTF-8 text and is saved in the client's configuration.
TEST_F(ClientTest, TheCharacterEncodingIsChosenInTheOptionsMenuAndSaved)
{
    startServer();
    ASSERT_TRUE(startClient());
    QMenu* encoding = nullptr;
    for (QMenu* menu : m_app->frame()->findChildren<QMenu*>())
        if (menu->title() == QStringLiteral("Character &Encoding"))
            encoding = menu;
    ASSERT_NE(encoding, nullptr);
    ASSERT_EQ(encoding->actions().size(), 2);
    EXPECT_EQ(encoding->actions()[0]->text(), QStringLiteral("&DEC 8-bit"));
    EXPECT_EQ(encoding->actions()[1]->text(), QStringLiteral("&UTF-8"));
    ASSERT_NE(encoding->actions()[0]->actionGroup(), nullptr);
    EXPECT_TRUE(encoding->actions()[0]->actionGroup()->isExclusive());
    EXPECT_EQ(encoding->actions()[0]->actionGroup(), encoding->actions()[1]->actionGroup());
    EXPECT_FALSE(enabled(ID_ENCODING_UTF8)) << "no terminal runs before a connection";

    connectTo("127.0.0.1");
    EXPECT_TRUE(checked(ID_ENCODING_DEC));
    EXPECT_FALSE(checked(ID_ENCODING_UTF8));
    command(ID_ENCODING_UTF8);
    EXPECT_TRUE(checked(ID_ENCODING_UTF8));
    EXPECT_FALSE(checked(ID_ENCODING_DEC));
    com1.deviceWrite("\r\n[ \xe2\x9c\x93 ] caf\xc3\xa9\r\n");
    EXPECT_TRUE(waitForScreen(QStringLiteral("[ \u2713 ] caf\u00E9"))) << screenText().toStdString();
    std::ifstream ini(prefix.file("windows/vt220.ini"));
    std::string file((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("encoding=utf-8"), std::string::npos) << file;
    EXPECT_TRUE(boxes.empty());
}

TEST(SocketErrorTexts, CodesWithoutARowShowNothing)
{
    struct Case {
        SHORT code;
        const char* text;
    };
    for (const Case& c : std::initializer_list<Case> {
             {1, "Error: Cannot change protocol while connected."},
             {4, "Error: Cannot change receive buffer size while connected"},
             {7, "Error: Remote host address not defined."},
             {21, "Error: Connect to send data."},
             {24, "Error: Unable to obtain local IP address."},
             {26, "Error: Unable to receive out-of-band data."},
             {34, "Error: Cannot change firewall port while connected."},
             {25, nullptr}, {0, nullptr}, {35, nullptr}, {-1, nullptr}, {32767, nullptr}}) {
        SCOPED_TRACE(c.code);
        const char* text = socketErrorText(c.code);
        if (!c.text)
            EXPECT_EQ(text, nullptr);
        else
            EXPECT_STREQ(text, c.text);
    }
}

}  // namespace
}  // namespace tidewire::test
