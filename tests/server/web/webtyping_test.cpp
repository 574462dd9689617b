// Keys from browsers: with "Browsers may type" they reach the device byte for byte as the
// server's terminal encodes them (its cursor-key mode, its function keys, its encoding); without
// it, or where the typing policy refuses the viewer's address, they are dropped whole. The
// connection list shows the viewers (kind "web") and its row actions apply to them.
#include "components/devicelog/logrecord.h"
#include "server/connectionlistdlg.h"
#include "server/serverenginewnd.h"
#include "tests/server/web/webfixture.h"

#include <QAction>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tidewire::test {
namespace {

struct Key {
    const char* key;
    const char* code;
    QStringList modifiers = {};
};

// The typing fixture: browsers may type unless a case's server.ini says otherwise.
class WebTyping : public WebViewer {
protected:
    std::string moreIni() const override { return "BrowsersMayType=1\n"; }

    // The device takes a mode (or anything) and the server's screen shows `marker` after it.
    void deviceSets(const std::string& bytes, const std::string& marker)
    {
        deviceWrite(bytes + marker);
        ASSERT_TRUE(pumpUntil([&] { return serverLine(0).find(marker) != std::string::npos; })) << marker;
    }
    // What the device got for one key. After the round trip the server has written whatever it
    // let through; the operator's end mark, written next, comes after it on the line.
    std::string typed(Browser& browser, const Key& key)
    {
        browser.sendKey(QString::fromUtf8(key.key), key.code, key.modifiers);
        EXPECT_TRUE(browser.roundTrip());
        const std::string end = "<end>";
        view->OnTerminalData(end);
        std::string got;
        EXPECT_TRUE(pumpUntil([&] {
            got += deviceRead(1024, 0);
            return got.size() >= end.size() && got.compare(got.size() - end.size(), end.size(), end) == 0;
        })) << got;
        return got.substr(0, got.size() >= end.size() ? got.size() - end.size() : 0);
    }
    void connected(Browser& browser)
    {
        ASSERT_TRUE(pumpUntil([&] { return browser.socket.state() == QAbstractSocket::ConnectedState; }));
        waitForViewers(1);
    }
};

TEST_F(WebTyping, KeysReachTheDeviceAsTheTerminalEncodesThem)
{
    Browser browser;
    ASSERT_NO_FATAL_FAILURE(connected(browser));
    ASSERT_NO_FATAL_FAILURE(deviceSets("\x1b[H\x1b[62;1\"p\x1b[?1l", "normal"));  // VT220, 7-bit controls

    struct Case {
        Key key;
        std::string bytes;
    };
    const Case normal[] = {
        {{"c", "KeyC", {"ctrl"}}, "\x03"},
        {{"a", "KeyA"}, "a"},
        {{"A", "KeyA", {"shift"}}, "A"},
        {{"[", "BracketLeft", {"ctrl"}}, "\x1b"},
        {{"Enter", "Enter"}, "\n"},  // the configuration's line ending
        {{"Backspace", "Backspace"}, "\x7f"},
        {{"ArrowUp", "ArrowUp"}, "\x1b[A"},
        {{"ArrowDown", "ArrowDown"}, "\x1b[B"},
        {{"ArrowRight", "ArrowRight"}, "\x1b[C"},
        {{"ArrowLeft", "ArrowLeft"}, "\x1b[D"},
        {{"F1", "F1"}, "\x1bOP"},  // a PC keyboard's F1..F4 are PF1..PF4
        {{"F6", "F6"}, "\x1b[17~"},
        {{"F7", "F7"}, "\x1b[18~"},
        {{"F8", "F8"}, "\x1b[19~"},
        {{"F9", "F9"}, "\x1b[20~"},
        {{"F10", "F10"}, "\x1b[21~"},
        {{"F11", "F11"}, "\x1b[23~"},
        {{"F12", "F12"}, "\x1b[24~"},
        // Ctrl+F1..F10 are F11..F20
        {{"F3", "F3", {"ctrl"}}, "\x1b[25~"},
        {{"F4", "F4", {"ctrl"}}, "\x1b[26~"},
        {{"F5", "F5", {"ctrl"}}, "\x1b[28~"},
        {{"F6", "F6", {"ctrl"}}, "\x1b[29~"},
        {{"F7", "F7", {"ctrl"}}, "\x1b[31~"},
        {{"F8", "F8", {"ctrl"}}, "\x1b[32~"},
        {{"F9", "F9", {"ctrl"}}, "\x1b[33~"},
        {{"F10", "F10", {"ctrl"}}, "\x1b[34~"},
        {{"Home", "Home"}, "\x1b[1~"},  // Find
        {{"Shift", "ShiftLeft", {"shift"}}, ""},
        {{"Dead", "Quote"}, ""},
    };
    for (const Case& c : normal)
        EXPECT_EQ(c.bytes, typed(browser, c.key)) << c.key.key << " " << c.key.modifiers.join('+').toStdString();

    ASSERT_NO_FATAL_FAILURE(deviceSets("\x1b[H\x1b[?1h", "application"));  // DECCKM set
    const Case application[] = {
        {{"ArrowUp", "ArrowUp"}, "\x1bOA"},
        {{"ArrowDown", "ArrowDown"}, "\x1bOB"},
        {{"ArrowRight", "ArrowRight"}, "\x1bOC"},
        {{"ArrowLeft", "ArrowLeft"}, "\x1bOD"},
        {{"F6", "F6"}, "\x1b[17~"},
    };
    for (const Case& c : application)
        EXPECT_EQ(c.bytes, typed(browser, c.key)) << "application " << c.key.key;

    ASSERT_NO_FATAL_FAILURE(deviceSets("\x1b[H\x1b[62;0\"p", "eight"));  // 8-bit controls
    EXPECT_EQ("\x9b" "17~", typed(browser, {"F6", "F6"}));
    EXPECT_EQ("\xe9", typed(browser, {"\u00e9", "KeyE"})) << "DEC 8-bit text";

    view->OnEncoding(true);
    EXPECT_EQ("\xc3\xa9", typed(browser, {"\u00e9", "KeyE"})) << "UTF-8 text";
    EXPECT_EQ("\xe2\x82\xac", typed(browser, {"\u20ac", "KeyE"}));
    EXPECT_EQ("\x1b[17~", typed(browser, {"F6", "F6"})) << "no 8-bit controls in utf-8";
}

TEST_F(WebTyping, TheTypingPolicyRefusesTheViewersAddressAndTheRowActionsDecide)
{
    TypingPolicy listed;
    listed.mode = TypingMode::Listed;
    listed.allowed = parseAddressList("10.0.0.1").ranges;
    ASSERT_TRUE(view->GetEngine()->SetTypingPolicy(listed));
    Browser browser;
    ASSERT_NO_FATAL_FAILURE(connected(browser));

    EXPECT_EQ("", typed(browser, {"x", "KeyX"})) << "127.0.0.1 is not listed";

    view->OnConnections();
    CConnectionListDlg* list = view->GetConnectionList();
    list->RefreshList();
    QTreeWidget* rows = list->listControl();
    ASSERT_EQ(1, rows->topLevelItemCount());
    QTreeWidgetItem* row = rows->topLevelItem(0);
    EXPECT_EQ("127.0.0.1", row->text(CConnectionListDlg::kAddress).toStdString());
    EXPECT_EQ(QString::number(browser.socket.localPort()), row->text(CConnectionListDlg::kPort));
    EXPECT_EQ("web", row->text(CConnectionListDlg::kKind).toStdString());
    EXPECT_EQ("no", row->text(CConnectionListDlg::kTypes).toStdString());
    EXPECT_GT(row->text(CConnectionListDlg::kSent).toULongLong(), 0u) << "the first frame";
    EXPECT_EQ("1 frames", row->toolTip(CConnectionListDlg::kSent).toStdString());

    // The row menu, opened as a right click opens it, acts on the viewer.
    const auto choose = [&](const QString& text) {
        emit rows->customContextMenuRequested(rows->visualItemRect(rows->topLevelItem(0)).center());
        ConnectionRowMenu* menu = list->rowMenu();
        ASSERT_TRUE(menu->isVisible());
        for (QAction* action : menu->actions())
            if (action->text() == text)
                action->trigger();
        menu->hide();
        list->RefreshList();
    };
    // The page was last told `allowed` (frames may come between).
    const auto told = [&](bool allowed) {
        const QString yes = "{\"type\":\"typing\",\"allowed\":true}", no = "{\"type\":\"typing\",\"allowed\":false}";
        return pumpUntil([&] {
            const qsizetype lastYes = browser.messages.lastIndexOf(yes), lastNo = browser.messages.lastIndexOf(no);
            return allowed ? lastYes > lastNo : lastNo > lastYes;
        });
    };
    EXPECT_FALSE(browser.messages.join(' ').contains("\"typing\"")) << "a page starts as not allowed";
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("Allow Typing")));
    EXPECT_TRUE(told(true));
    EXPECT_EQ("yes", rows->topLevelItem(0)->text(CConnectionListDlg::kTypes).toStdString());
    EXPECT_EQ("\x03", typed(browser, {"c", "KeyC", {"ctrl"}})) << "allowed by the operator";
    list->RefreshList();
    EXPECT_EQ("1", rows->topLevelItem(0)->text(CConnectionListDlg::kTyped).toStdString());

    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("Watch Only")));
    EXPECT_TRUE(told(false));
    EXPECT_EQ("", typed(browser, {"c", "KeyC", {"ctrl"}})) << "a watcher again";

    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("Disconnect")));
    ASSERT_TRUE(pumpUntil([&] { return browser.closed; }));
    EXPECT_EQ(QWebSocketProtocol::CloseCodePolicyViolated, browser.socket.closeCode()) << "the page does not come back";
    EXPECT_EQ(0u, view->GetWebViewer()->viewers());
    list->RefreshList();
    EXPECT_EQ("No clients connected", rows->topLevelItem(0)->text(CConnectionListDlg::kAddress).toStdString());
}

// The device log has a browser as it has a client: its coming, its typing (with the bytes when
// the log keeps them) and its going, marked as a browser's.
class WebTypingLogged : public WebTyping {
protected:
    std::string moreIni() const override
    {
        std::filesystem::create_directories(logFolder());
        return WebTyping::moreIni() + "[Log]\nFolder=" + logFolder() + "\nTypedBytes=1\n";
    }
    std::string logFolder() const { return prefix.file("log"); }
    std::vector<devicelog::Record> logged() const
    {
        view->GetEngine()->DeviceLog().sync();
        std::vector<devicelog::Record> all;
        for (const auto& entry : std::filesystem::directory_iterator(logFolder())) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            const devicelog::ParsedLog parsed = devicelog::parseLog(bytes.str());
            all.insert(all.end(), parsed.records.begin(), parsed.records.end());
        }
        return all;
    }
};

TEST_F(WebTypingLogged, TheDeviceLogHasTheBrowsersComingTypingAndGoing)
{
    std::string who;
    {
        Browser browser;
        ASSERT_NO_FATAL_FAILURE(connected(browser));
        who = "127.0.0.1 " + std::to_string(browser.socket.localPort()) + " (web)";
        EXPECT_EQ("a", typed(browser, {"a", "KeyA"}));
        browser.socket.close();
        waitForViewers(0);
    }
    std::vector<std::string> events;
    std::string typedBytes;
    for (const devicelog::Record& r : logged()) {
        if (r.kind == devicelog::Kind::Event && r.payload.find(who) != std::string::npos)
            events.push_back(r.payload);
        if (r.kind == devicelog::Kind::Typed && r.payload.rfind(who + "\n", 0) == 0)
            typedBytes += r.payload.substr(who.size() + 1);
    }
    EXPECT_EQ(events, (std::vector<std::string> {"client connected " + who, "client typed " + who + ": 1 byte",
                                                 "client left " + who + ": closed"}));
    EXPECT_EQ("a", typedBytes);
}

// Browsers watch only unless [Web] BrowsersMayType says otherwise.
class WebWatching : public WebTyping {
protected:
    std::string moreIni() const override { return {}; }
};

TEST_F(WebWatching, KeysAreDroppedWhenBrowsersMayNotType)
{
    Browser browser;
    ASSERT_NO_FATAL_FAILURE(connected(browser));
    for (const Key& key : {Key {"c", "KeyC", {"ctrl"}}, Key {"x", "KeyX"}, Key {"F6", "F6"}, Key {"w", "KeyW", {"ctrl"}}})
        EXPECT_EQ("", typed(browser, key)) << key.key;
    view->OnConnections();
    view->GetConnectionList()->RefreshList();
    EXPECT_EQ("no", view->GetConnectionList()->listControl()->topLevelItem(0)->text(CConnectionListDlg::kTypes).toStdString());
}

}  // namespace
}  // namespace tidewire::test
