// Who may type, in the server window of this process with five loopback clients (127.0.0.1 to
// 127.0.0.5): the policy of server.ini and the operator's choice per connection decide whose
// bytes reach the pty, byte for byte; 0x17 always passes; a flooding watcher is still dropped; the
// server's own keys always reach the device; the connection list's Types, Typed and row menu;
// the Typing dialog; MaxClients.
#include "platform/framework/strings.h"
#include "server/bkvt100servapp.h"
#include "server/bkvt100servview.h"
#include "server/mainfrm.h"
#include "server/serverstrings.h"
#include "server/typing/typingdlg.h"
#include "tests/server/inprocess.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sys/socket.h>

namespace tidewire::test {
namespace {

constexpr const char* kSources[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};

// The engine's notices, as a headless report would take them.
class RecordedReport : public EngineReport {
public:
    void showNotice(const QString& line) override { notices << line; }
    QStringList notices;
};

class Typing : public ServerWindowTest {
protected:
    void TearDown() override
    {
        clients.clear();
        ServerWindowTest::TearDown();
    }

    // The server window with `ini` as its server.ini; its start byte is read.
    void start(const std::string& ini = "")
    {
        ASSERT_NO_FATAL_FAILURE(startWindow(ini));
        engine = view->GetEngine();
    }
    // Connects from each of the five addresses in turn, each taken by the engine before the next.
    void connectAll()
    {
        for (const char* source : kSources) {
            const std::size_t before = engine->GetClientList().size();
            clients.push_back(std::make_unique<Client>(false, 20000, 0, source));
            ASSERT_TRUE(clients.back()->connected()) << source;
            ASSERT_TRUE(pumpUntil([&] { return engine->GetClientList().size() > before; })) << source;
        }
    }
    CClientSocket* engineClient(std::size_t index) const
    {
        auto it = engine->GetClientList().begin();
        std::advance(it, index);
        return it->get();
    }
    // Each client in turn types its own text and a 0x17: what reaches the device is its text and
    // the 0x17 for a typist, the 0x17 alone for a watcher. Every client sends at least the 0x17
    // that passes, so each step waits on a byte that comes.
    void expectTypists(const std::vector<bool>& typists)
    {
        for (std::size_t i = 0; i < clients.size(); ++i) {
            const std::string text = "client " + std::to_string(i + 1) + " typed\r";
            clients[i]->sendAll(text + "\x17");
            const std::string expected = typists[i] ? text + "\x17" : "\x17";
            EXPECT_EQ(deviceRead(expected.size()), expected) << kSources[i];
            EXPECT_EQ(engineClient(i)->m_typing.typed, expected.size()) << kSources[i];
        }
        // The server's own keys reach the device whoever else may type.
        QTest::keyClicks(view->GetTerminal()->controlWidget(), "own");
        EXPECT_EQ(deviceRead(3), "own");
        EXPECT_EQ(deviceDrain(), "") << "a watcher's bytes reached the device";
    }
    // True once the server has closed `client` with nothing sent, the event loop running meanwhile.
    static bool closedWithNothing(const Client& client)
    {
        std::string got;
        const bool closed = pumpUntil([&] {
            char byte;
            const ssize_t n = ::recv(client.descriptor(), &byte, 1, MSG_DONTWAIT);
            if (n > 0)
                got += byte;
            return n == 0 || !got.empty();
        });
        return closed && got.empty();
    }
    std::string iniText() const
    {
        std::ifstream saved(prefix.file("server.ini"));
        return {std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    }
    QAction* menuItem(UINT id) const
    {
        for (QMenu* menu : frame->findChildren<QMenu*>())
            if (frame->menuBar()->actions().contains(menu->menuAction()))
                for (QAction* item : menu->actions())
                    if (tidewire::commandId(item) == id)
                        return item;
        return nullptr;
    }

    RecordedReport report;  // outlives the app, which TearDown ends first and may tell it to the end
    CServerEngineWnd* engine = nullptr;
    std::vector<std::unique_ptr<Client>> clients;
};

struct PolicyCase {
    const char* name;
    const char* ini;
    std::vector<TypingOverride> choices;  // per client, after connecting
    std::vector<bool> typists;
    const char* problem;  // a part of the box told at the start, if any
    friend void PrintTo(const PolicyCase& test, std::ostream* out) { *out << test.name; }
};

const PolicyCase kPolicyCases[] = {
    {"NoFileEveryClient", "", {}, {true, true, true, true, true}, nullptr},
    {"All", "[Typing]\nPolicy=all\nAllowed=127.0.0.1\n", {}, {true, true, true, true, true}, nullptr},
    {"Listed", "[Typing]\nPolicy=listed\nAllowed=127.0.0.1, 127.0.0.4/31\n", {}, {true, false, false, true, true}, nullptr},
    {"None", "[Typing]\nPolicy=none\nAllowed=127.0.0.0/8\n", {}, {false, false, false, false, false}, nullptr},
    {"ListedEmptyListNobody", "[Typing]\nPolicy=listed\nAllowed=\n", {}, {false, false, false, false, false}, nullptr},
    {"ListedBadEntriesSkipped", "[Typing]\nPolicy=listed\nAllowed=bogus, 127.0.0.2, 127.0.0.0/33 127.0.0.3\n", {},
     {false, true, true, false, false}, "Allowed: skipped \"bogus\", \"127.0.0.0/33\", not an address or range"},
    {"DamagedPolicyNobody", "[Typing]\nPolicy=lsited\nAllowed=127.0.0.1\n", {}, {false, false, false, false, false},
     "Policy \"lsited\" is not all, listed or none: no client may type"},
    {"ListedWithChoices", "[Typing]\nPolicy=listed\nAllowed=127.0.0.1,127.0.0.2\n",
     {TypingOverride::None, TypingOverride::Watch, TypingOverride::Allow, TypingOverride::None, TypingOverride::None},
     {true, false, true, false, false}, nullptr},
    {"NoneWithAChoice", "[Typing]\nPolicy=none\n",
     {TypingOverride::None, TypingOverride::None, TypingOverride::None, TypingOverride::None, TypingOverride::Allow},
     {false, false, false, false, true}, nullptr},
    {"AllWithAChoice", "[Typing]\nPolicy=ALL\n", {TypingOverride::Watch}, {false, true, true, true, true}, nullptr},
};

class TypingPolicies : public Typing, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(TypingPolicies, DecideWhoseBytesReachTheDevice)
{
    const PolicyCase& test = GetParam();
    const QString skipped = QStringLiteral("Typing settings skipped");
    auto problemBoxes = [&] {
        return std::count_if(boxes.begin(), boxes.end(),
                             [&](const MessageBoxRequest& box) { return box.text.startsWith(skipped); });
    };
    start(test.ini);
    connectAll();
    for (std::size_t i = 0; i < test.choices.size(); ++i)
        engine->SetClientTyping(engineClient(i), test.choices[i]);
    expectTypists(test.typists);
    ASSERT_EQ(problemBoxes(), test.problem ? 1 : 0);
    if (test.problem) {
        const auto box = std::find_if(boxes.begin(), boxes.end(),
                                      [&](const MessageBoxRequest& b) { return b.text.startsWith(skipped); });
        EXPECT_NE(box->text.indexOf(QString::fromUtf8(test.problem)), -1) << box->text.toStdString();
    }
    // Told once: a restart says nothing more.
    engine->Stop();
    ASSERT_TRUE(engine->Start());
    EXPECT_EQ(deviceRead(1), "\x17");
    EXPECT_EQ(problemBoxes(), test.problem ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Typing, TypingPolicies, ::testing::ValuesIn(kPolicyCases),
                         [](const ::testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

TEST_F(Typing, AWatcherThatFloodsIsDroppedAndNoneOfItsBytesReachTheDevice)
{
    start("[Typing]\nPolicy=none\n");
    connectAll();
    clients[2]->sendAll(std::string(10000, '\x17'));  // 0x17 would pass, had it not flooded
    ASSERT_TRUE(pumpUntil([&] { return engine->GetClientList().size() == 4; }));
    ASSERT_FALSE(engine->GetDroppedClients().empty());
    EXPECT_EQ(engine->GetDroppedClients().back().reason, CloseReason::FloodedPort);
    EXPECT_EQ(engine->GetDroppedClients().back().address, QStringLiteral("127.0.0.3"));
    EXPECT_EQ(closeReasonText(engine->GetDroppedClients().back().reason), QStringLiteral("flooded the port"));
    EXPECT_EQ(deviceDrain(), "");
    // A watcher that sends less than fills its queue is read and discarded, and stays.
    clients[1]->sendAll(std::string(5000, 'w') + "\x17");
    EXPECT_EQ(deviceRead(1), "\x17");
    EXPECT_EQ(engine->GetClientList().size(), 4u);
}

TEST_F(Typing, ThePolicyChosenInTheDialogHoldsForConnectedClientsAndIsSaved)
{
    start();
    connectAll();
    engine->SetClientTyping(engineClient(3), TypingOverride::Allow);  // the operator's choice stays
    QAction* item = menuItem(ID_TYPING);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("&Typing..."));
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<CTypingDlg*>(QApplication::activeModalWidget());
        if (!dialog || answered)
            return;
        answered = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Typing"));
        EXPECT_TRUE(dialog->modeButton(TypingMode::All)->isChecked());
        dialog->modeButton(TypingMode::Listed)->setChecked(true);
        dialog->allowedEdit()->setText(QStringLiteral("127.0.0.1 nonsense/8"));
        dialog->accept();  // refused: the dialog stays with the entry named
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(boxesSaying(QStringLiteral("Not an address or range: nonsense/8")), 1);
        dialog->allowedEdit()->setText(QStringLiteral("127.0.0.1, 127.0.0.5"));
        dialog->accept();
    });
    answer.start(10);
    item->trigger();
    ASSERT_TRUE(answered);
    EXPECT_EQ(engine->GetTypingPolicy().mode, TypingMode::Listed);
    expectTypists({true, false, false, true, true});
    const std::string ini = iniText();
    EXPECT_NE(ini.find("Policy=listed"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Allowed=127.0.0.1, 127.0.0.5"), std::string::npos) << ini;
}

TEST(TypingDialog, ShowsThePolicyAndGivesBackWhatWasChosen)
{
    const TypingPolicy given {TypingMode::None, parseAddressList("10.0.0.0/8 ::1").ranges};
    CTypingDlg dialog(given);
    EXPECT_TRUE(dialog.modeButton(TypingMode::None)->isChecked());
    EXPECT_EQ(dialog.allowedEdit()->text(), QStringLiteral("10.0.0.0/8, ::1"));
    dialog.modeButton(TypingMode::All)->setChecked(true);
    dialog.allowedEdit()->setText(QString());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.policy().mode, TypingMode::All);
    EXPECT_TRUE(dialog.policy().allowed.empty());
}

TEST_F(Typing, TheConnectionListShowsWhoTypesAndItsRowMenuActsOnThatConnection)
{
    start("[Typing]\nPolicy=listed\nAllowed=127.0.0.1\n");
    connectAll();
    clients[0]->sendAll("ab");
    EXPECT_EQ(deviceRead(2), "ab");
    clients[1]->sendAll("\x17");
    EXPECT_EQ(deviceRead(1), "\x17");
    clients[2]->sendAll("zzz");
    ASSERT_TRUE(pumpUntil([&] { return engineClient(2)->m_firstByteSeen; }));
    EXPECT_EQ(deviceDrain(), "");
    ASSERT_TRUE(frame->routeCommand(ID_CONNECTIONS));
    CConnectionListDlg* dialog = view->GetConnectionList();
    QTreeWidget* list = dialog->listControl();
    QStringList headings;
    for (int column = 0; column < list->columnCount(); ++column)
        headings << list->headerItem()->text(column);
    EXPECT_EQ(headings, (QStringList {"IP Address", "Connection Time", "Port", "Sent", "Queued", "Types", "Typed", "Kind"}));

    auto columns = [&](int column) {
        dialog->RefreshList();
        QStringList shown;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            shown << list->topLevelItem(row)->text(column);
        return shown;
    };
    EXPECT_EQ(columns(0), (QStringList {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}));
    EXPECT_EQ(columns(CConnectionListDlg::kTypes), (QStringList {"yes", "0x17 only", "no", "no", "no"}));
    EXPECT_EQ(columns(CConnectionListDlg::kTyped), (QStringList {"2", "1", "0", "0", "0"}));

    // The row menu, opened on a row as a right click opens it, acts on that row's connection.
    auto choose = [&](int row, const QString& text) {
        const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
        emit list->customContextMenuRequested(at);
        ConnectionRowMenu* menu = dialog->rowMenu();
        ASSERT_TRUE(menu->isVisible());
        QStringList texts;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            texts << action->text();
            if (action->text() == text)
                chosen = action;
        }
        EXPECT_EQ(texts, (QStringList {"Allow Typing", "Watch Only", "Disconnect"}));
        ASSERT_NE(chosen, nullptr);
        chosen->trigger();
        menu->hide();
    };
    choose(2, QStringLiteral("Allow Typing"));
    choose(0, QStringLiteral("Watch Only"));
    EXPECT_EQ(columns(CConnectionListDlg::kTypes), (QStringList {"0x17 only", "0x17 only", "yes", "no", "no"}));
    clients[2]->sendAll("now");
    EXPECT_EQ(deviceRead(3), "now");
    clients[0]->sendAll("gone\x17");
    EXPECT_EQ(deviceRead(1), "\x17");
    EXPECT_EQ(columns(CConnectionListDlg::kTyped), (QStringList {"3", "1", "3", "0", "0"}));

    choose(3, QStringLiteral("Disconnect"));
    EXPECT_TRUE(closedWithNothing(*clients[3]));
    EXPECT_EQ(columns(0), (QStringList {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.5", "127.0.0.4"}));
    EXPECT_EQ(columns(1).last(), QStringLiteral("disconnected"));
    // The menu does not open on a client that left.
    emit list->customContextMenuRequested(list->visualItemRect(list->topLevelItem(4)).center());
    EXPECT_FALSE(dialog->rowMenu()->isVisible());
}

TEST_F(Typing, AClientOverMaxClientsIsClosedWithNothingSentAndTheOthersCarryOn)
{
    start("[Listen]\nMaxClients=3\n");
    std::time_t now = 1000;
    engine->setClock([&] { return now; });
    EXPECT_EQ(engine->MaxClients(), 3u);
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<Client>(false, 20000, 0, kSources[i]));
        ASSERT_TRUE(pumpUntil([&] { return engine->GetClientList().size() == static_cast<std::size_t>(i + 1); }));
    }
    auto refuseOne = [&] {
        Client over(false, 20000, 0, kSources[4]);
        ASSERT_TRUE(over.connected());
        EXPECT_TRUE(closedWithNothing(over));
    };
    // The window's status bar says so...
    refuseOne();
    EXPECT_EQ(frame->statusBarPanes()->currentMessage(), QStringLiteral("Refused a client: at most 3 at once (MaxClients)"));
    // ...and at most once a minute, with those it did not tell: 1030 within the minute, 1060 told.
    engine->setReport(&report);
    for (now = 1030; now <= 1060; now += 30)
        refuseOne();
    EXPECT_EQ(report.notices,
              (QStringList {"Refused 2 clients since the last notice: at most 3 at once (MaxClients)"}));
    EXPECT_EQ(engine->GetClientList().size(), 3u);
    deviceWrite("still here");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(clientRead(*clients[i], 10), "still here");
    clients[1]->sendAll("typed");
    EXPECT_EQ(deviceRead(5), "typed");
}

}  // namespace
}  // namespace tidewire::test
