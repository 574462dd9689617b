// The server window in this process with the real terminal control: the view's children, the
// start byte at every start, typed text to the port and never to the clients, the device's
// screen in the terminal, the commands, the frame's bars, menus and accelerators.
#include "components/host/vt.h"
#include "platform/framework/frames.h"
#include "platform/framework/printing.h"
#include "server/aboutdlg.h"
#include "server/bkvt100servapp.h"
#include "server/bkvt100servview.h"
#include "server/mainfrm.h"
#include "server/serial/serialcommdialog.h"
#include "server/servermessages.h"
#include "server/serverstrings.h"
#include "tests/server/helpcall.h"
#include "tests/server/inprocess.h"
#include "tests/server/serial/breakrecorder.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tidewire::test {
namespace {

const std::string kStartByte(1, '\x17');
const QString kListening = QStringLiteral("COM1 9600 8N1, listening on 5023, 0 clients");

class ServerWindow : public ServerWindowTest {
protected:
    void start() { startWindow(); }

    // A client the engine has taken: its byte reached the port.
    std::unique_ptr<Client> connectClient()
    {
        auto client = std::make_unique<Client>(false);
        EXPECT_TRUE(client->connected());
        client->sendAll("+");
        EXPECT_EQ("+", deviceRead(1));
        return client;
    }

    QString screen() const
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view->GetTerminal()->controlWidget());
        return accessible && accessible->textInterface() ? accessible->textInterface()->text(0, -1) : QString();
    }
};

TEST_F(ServerWindow, TheViewHostsTheTerminalThenTheEngineThenTheHiddenConnectionList)
{
    start();
    tidewire::host::CVt* terminal = view->GetTerminal();
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->GetDlgCtrlID(), 61446u);
    EXPECT_EQ(terminal->windowTitle(), QStringLiteral("Brackenford VT100 Client"));
    ASSERT_NE(terminal->controlWidget(), nullptr);
    EXPECT_FALSE(terminal->GetShowHelp());
    EXPECT_EQ(terminal->GetConfigurationName(), "BKVT100Config");

    CServerEngineWnd* engine = view->GetEngine();
    EXPECT_EQ(engine->GetDlgCtrlID(), 61447u);
    EXPECT_EQ(engine->windowTitle(), QStringLiteral("Brackenford VT100 server"));
    EXPECT_TRUE(engine->isHidden());
    EXPECT_TRUE(engine->IsStarted());
    const QObjectList children = view->children();
    EXPECT_LT(children.indexOf(terminal), children.indexOf(engine));

    CConnectionListDlg* list = view->GetConnectionList();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Connection List"));

    // The terminal fills the view whatever the frame's size; the child frame is maximized and
    // deaf to its close box.
    frame->resize(900, 700);
    ASSERT_TRUE(pumpUntil([&] { return frame->MDIGetActive()->isMaximized(); }));
    pumpUntil([&] { return terminal->geometry() == view->rect(); });
    EXPECT_EQ(terminal->geometry(), view->rect());
    frame->MDIGetActive()->close();
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1);
}

TEST_F(ServerWindow, EveryStartLoadsTheTerminalAndSendsExactlyOneStartByte)
{
    start();
    auto client = connectClient();  // its byte comes right after the start byte: nothing between
    for (int restart = 0; restart < 2; ++restart) {
        view->GetEngine()->Stop();
        ASSERT_TRUE(view->GetEngine()->Start());
        EXPECT_EQ(kStartByte, deviceRead(1));
        client->sendAll("+");
        EXPECT_EQ("+", deviceRead(1));
        EXPECT_EQ(view->GetTerminal()->GetConfigurationName(), "BKVT100Config");
    }
}

TEST_F(ServerWindow, TheDevicesOutputIsOnTheServersScreen)
{
    start();
    const char output[] = "\x1b[2J\x1b[HRouter> show\r\n\x00ports";
    deviceWrite(std::string(output, sizeof output - 1));
    ASSERT_TRUE(pumpUntil([&] { return screen().startsWith(QStringLiteral("Router> show\nports")); }))
        << screen().left(200).toStdString();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view->GetTerminal()->controlWidget());
    EXPECT_EQ(accessible->role(), QAccessible::Terminal);
    EXPECT_EQ(accessible->textInterface()->cursorPosition(), QStringLiteral("Router> show\nports").size());
}

// Options > Character Encoding > UTF-8: the device's UTF-8 text shows as such, the radio items
// follow, and the server's configuration keeps the choice.
TEST_F(ServerWindow, UTF8ChosenInTheOptionsMenuShowsTheDevicesTextAndIsSaved)
{
    start();
    // The item's state as its update handler gives it when the menu opens.
    auto check = [&](UINT id) {
        QAction* item = nullptr;
        for (QMenu* menu : frame->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (tidewire::commandId(action) == id)
                    item = action;
        if (!item)
            return false;
        frame->updateCommandActions({item});
        EXPECT_TRUE(item->isEnabled());
        return item->isChecked();
    };
    EXPECT_TRUE(check(ID_ENCODING_DEC));
    EXPECT_FALSE(check(ID_ENCODING_UTF8));
    EXPECT_TRUE(frame->routeCommand(ID_ENCODING_UTF8));
    EXPECT_FALSE(check(ID_ENCODING_DEC));
    EXPECT_TRUE(check(ID_ENCODING_UTF8));
    deviceWrite("\x1b[2J\x1b[H\xe2\x97\x8f ssh.service \xe2\x9c\x93");
    ASSERT_TRUE(pumpUntil([&] { return screen().startsWith(QStringLiteral("\u25CF ssh.service \u2713")); }))
        << screen().left(80).toStdString();
    std::ifstream ini(prefix.file("windows/vt220.ini"));
    const std::string file((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("[BKVT100Config]"), std::string::npos) << file;
    EXPECT_NE(file.find("encoding=utf-8"), std::string::npos) << file;
}

TEST_F(ServerWindow, TypedTextReachesThePortByteForByteAndNoClient)
{
    start();
    auto client = connectClient();
    QWidget* keys = view->GetTerminal()->controlWidget();
    QTest::keyClicks(keys, "show run");
    QTest::keyClick(keys, Qt::Key_Return);
    QTest::keyClick(keys, Qt::Key_C, Qt::ControlModifier);  // the device's interrupt, not Copy
    QTest::keyClick(keys, Qt::Key_F6);
    const std::string f6 = "\x9b" "17~";  // VT220 8-bit controls
    EXPECT_EQ("show run\n\x03" + f6, deviceRead(10 + f6.size()));  // Return sends LF as set up
    // The device's answer is the first thing the client sees.
    deviceWrite("ok");
    EXPECT_EQ("ok", clientRead(*client, 2));
}

TEST_F(ServerWindow, TextTypedWhileTheServerIsStoppedIsDropped)
{
    start();
    auto client = connectClient();
    view->GetEngine()->Stop();
    QTest::keyClicks(view->GetTerminal()->controlWidget(), "lost");
    EXPECT_TRUE(boxes.empty() || boxesSaying(QStringLiteral("COM1:\nI/O Error !")) == 0);
    ASSERT_TRUE(view->GetEngine()->Start());
    EXPECT_EQ(kStartByte, deviceRead(1));
    QTest::keyClicks(view->GetTerminal()->controlWidget(), "kept");
    EXPECT_EQ("kept", deviceRead(4));
}

TEST_F(ServerWindow, TheStatusBarSaysThePortIsBeingRetriedUntilTheDeviceIsBack)
{
    start();
    CStatusBar* status = frame->statusBarPanes();
    EXPECT_EQ(status->currentMessage(), kListening);
    com1.hangUp();
    ASSERT_TRUE(pumpUntil([&] { return view->GetEngine()->IsRetryingPort(); }));
    EXPECT_TRUE(status->currentMessage().startsWith(QStringLiteral("COM1 not open (device lost, ")))
        << status->currentMessage().toStdString();
    EXPECT_TRUE(status->currentMessage().endsWith(QStringLiteral("): not listening")));
    EXPECT_EQ(boxesSaying(QStringLiteral("COM1:\nI/O Error !")), 1);

    Pty back;
    back.linkAs("COM1");
    ASSERT_TRUE(pumpUntil([&] { return !view->GetEngine()->IsRetryingPort(); }));
    EXPECT_TRUE(view->GetEngine()->IsStarted());
    EXPECT_EQ(status->currentMessage(), kListening);
    EXPECT_EQ(deviceRead(back, 1), kStartByte);
}

TEST_F(ServerWindow, TheStatusBarSaysThePortItsLineTheListenerAndTheClients)
{
    start();
    CStatusBar* status = frame->statusBarPanes();
    EXPECT_EQ(status->currentMessage(), kListening);
    auto first = connectClient();
    EXPECT_EQ(status->currentMessage(), QStringLiteral("COM1 9600 8N1, listening on 5023, 1 client"));
    auto second = connectClient();
    EXPECT_EQ(status->currentMessage(), QStringLiteral("COM1 9600 8N1, listening on 5023, 2 clients"));
    first.reset();
    ASSERT_TRUE(pumpUntil([&] { return view->GetEngine()->GetClientList().size() == 1; }));
    EXPECT_EQ(status->currentMessage(), QStringLiteral("COM1 9600 8N1, listening on 5023, 1 client"));
    view->GetEngine()->Stop();
    EXPECT_EQ(status->currentMessage(),
              QStringLiteral("COM1 not open: not listening, 1 client still connected"));
}

// The reader's "I/O Error" box stays up while the device comes back: the search under it opens
// the port again, and the new device's bytes reach the clients before anyone presses OK.
TEST_F(ServerWindow, TheLostDeviceIsReopenedWhileItsErrorBoxIsStillOpen)
{
    start();
    auto client = connectClient();
    std::unique_ptr<Pty> back;
    int ioErrorBoxes = 0;
    bool flowedUnderTheBox = false;
    const MessageBoxPresenter recorder = setMessageBoxPresenter(nullptr);
    setMessageBoxPresenter([&](const MessageBoxRequest& box) {
        if (box.text != QStringLiteral("COM1:\nI/O Error !"))
            return recorder(box);
        ++ioErrorBoxes;
        back = std::make_unique<Pty>();
        back->linkAs("COM1");
        // The box is up: its loop runs the search, the start and the serial passes.
        flowedUnderTheBox = pumpUntil([&] { return view->GetEngine()->IsStarted(); })
            && deviceRead(*back, 1) == kStartByte
            && (back->deviceWrite("back"), clientRead(*client, 4) == "back");
        return IDOK;
    });
    com1.hangUp();
    ASSERT_TRUE(pumpUntil([&] { return ioErrorBoxes == 1 && !view->GetEngine()->IsRetryingPort(); }));
    setMessageBoxPresenter(recorder);
    EXPECT_TRUE(flowedUnderTheBox);
    back->deviceWrite("after");
    EXPECT_EQ(clientRead(*client, 5), "after");
    EXPECT_EQ(ioErrorBoxes, 1);
}

// A port opened through its link is looked for only through that link: with the link gone the
// port stays closed (the machine's /dev/ttyS0 is never taken instead), and the device behind the
// restored link is opened.
TEST_F(ServerWindow, ALostPortIsReopenedOnlyThroughItsLink)
{
    start();
    CServerEngineWnd* engine = view->GetEngine();
    com1.hangUp();
    std::filesystem::remove(std::filesystem::path(prefix.path()) / "ports" / "COM1");
    ASSERT_TRUE(
        pumpUntil([&] { return engine->IsRetryingPort() && engine->State().searchTries >= 2; }, 30000));
    EXPECT_FALSE(engine->GetPortFile()->IsOpen());
    EXPECT_FALSE(engine->IsStarted());

    Pty back;
    back.linkAs("COM1");
    ASSERT_TRUE(pumpUntil([&] { return engine->IsStarted(); }));
    EXPECT_TRUE(engine->GetPortFile()->Holds(back.slavePath()));
    EXPECT_EQ(deviceRead(back, 1), kStartByte);
}

// With [Device] RedrawRequest=0 the start sends nothing and a client's opening 0x17 goes no
// further; a later 0x17 is the user's and passes. The Serial menu's check item turns it back on
// and keeps it in server.ini.
TEST_F(ServerWindow, TheRedrawRequestCanBeTurnedOffInServerIniAndBackOnFromTheMenu)
{
    const std::string ini = prefix.path() + "/server.ini";
    std::ofstream(ini) << "[Device]\nRedrawRequest=0\n";
    app = std::make_unique<CBKVT100ServApp>();
    ASSERT_TRUE(app->InitInstance());
    frame = static_cast<CMainFrame*>(app->mainFrame());
    view = dynamic_cast<CBKVT100ServView*>(frame->MDIGetActive()->GetActiveView());
    ASSERT_TRUE(view->GetEngine()->IsStarted());
    QAction* item = nullptr;
    for (QMenu* menu : frame->findChildren<QMenu*>())
        if (frame->menuBar()->actions().contains(menu->menuAction())
            && menu->title() == QStringLiteral("&Serial"))
            for (QAction* action : menu->actions())
                if (tidewire::commandId(action) == ID_REDRAW_REQUEST)
                    item = action;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Send &Redraw Request on Connect"));
    ASSERT_TRUE(item->isCheckable());
    frame->updateCommandActions({item});
    EXPECT_FALSE(item->isChecked());

    Client client(false);
    ASSERT_TRUE(client.connected());
    client.sendAll("\x17"
                   "echo");
    EXPECT_EQ("echo", deviceRead(4));  // nothing came before it: no start byte, no 0x17
    client.sendAll("\x17");
    EXPECT_EQ("\x17", deviceRead(1));

    item->trigger();
    frame->updateCommandActions({item});
    EXPECT_TRUE(item->isChecked());
    std::ifstream saved(ini);
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("RedrawRequest=1"), std::string::npos) << text;
    view->GetEngine()->Stop();
    ASSERT_TRUE(view->GetEngine()->Start());
    EXPECT_EQ(kStartByte, deviceRead(1));
    Client next(false);
    ASSERT_TRUE(next.connected());
    next.sendAll("\x17");
    EXPECT_EQ("\x17", deviceRead(1));
}

// Serial > Send Break and Ctrl+Break in the terminal each send one break through the port (its
// start and end recorded: a pty shows none); the terminal sends nothing for the key, and a
// stopped server's item is greyed.
TEST_F(ServerWindow, SendBreakFromTheMenuAndCtrlBreakInTheTerminal)
{
    serialtest::BreakRecorder recorder;
    start();
    QAction* item = nullptr;
    for (QMenu* menu : frame->findChildren<QMenu*>())
        if (frame->menuBar()->actions().contains(menu->menuAction()) && menu->title() == QStringLiteral("&Serial"))
            for (QAction* action : menu->actions())
                if (tidewire::commandId(action) == ID_SEND_BREAK)
                    item = action;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Send &Break"));
    frame->updateCommandActions({item});
    ASSERT_TRUE(item->isEnabled());
    CSerialPortFile* port = view->GetEngine()->GetPortFile();
    const auto breaks = [] {
        std::vector<bool> states;
        for (const auto& call : serialtest::BreakRecorder::calls())
            states.push_back(call.on);
        return states;
    };
    item->trigger();
    EXPECT_EQ(breaks(), std::vector<bool> {true});
    ASSERT_TRUE(pumpUntil([&] { return !port->IsBreakOn(); }));

    QWidget* keys = view->GetTerminal()->controlWidget();
    QTest::keyClick(keys, Qt::Key_Pause, Qt::ControlModifier);
    EXPECT_EQ(breaks(), (std::vector<bool> {true, false, true}));
    ASSERT_TRUE(pumpUntil([&] { return !port->IsBreakOn(); }));
    QTest::keyClicks(keys, "x");
    EXPECT_EQ("x", deviceRead(1));  // the break key sent nothing before it

    view->GetEngine()->Stop();
    frame->updateCommandActions({item});
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(4u, serialtest::BreakRecorder::calls().size());
}

// No text of the server's own dialogs is cut off: each label's and button's text fits its control.
TEST_F(ServerWindow, TheServersDialogTextsFitTheirControls)
{
    start();
    CAboutDlg about(frame);
    CSerialCommSetupDlg settings(
        COXSerialCommConfig(), [](const COXSerialCommConfig&) { return true; }, frame);
    for (QDialog* dialog : {static_cast<QDialog*>(&about), static_cast<QDialog*>(&settings),
                            static_cast<QDialog*>(view->GetConnectionList())}) {
        dialog->show();
        ASSERT_TRUE(pumpUntil([&] { return dialog->isVisible(); }));
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            QString text;
            QRect room = control->contentsRect();
            if (auto* label = qobject_cast<QLabel*>(control); label && label->pixmap().isNull())
                text = label->text();
            else if (auto* button = qobject_cast<QPushButton*>(control))
                text = button->text(), room.adjust(4, 0, -4, 0);  // the button's own margins
            text.remove(QLatin1Char('&'));
            if (text.isEmpty())
                continue;
            const QFontMetrics metrics(control->font());
            EXPECT_LE(metrics.horizontalAdvance(text), room.width())
                << dialog->windowTitle().toStdString() << ": " << text.toStdString();
            EXPECT_LE(metrics.height(), room.height())
                << dialog->windowTitle().toStdString() << ": " << text.toStdString();
        }
        dialog->hide();
    }
}

// The help viewer is a process of its own; here the test stands in for the user's running
// viewer, which the program hands the help file and topic to.
TEST_F(ServerWindow, HelpContentsOpensTheHelpFileBesideTheProgramAtItsIntroduction)
{
    start();
    const std::string location = helpLocationAskedBy([&] { EXPECT_TRUE(frame->routeCommand(ID_HELP_CONTENTS)); });
    EXPECT_EQ(location, builtProgram("Tidewire Help.chm") + "::/Introducing Tidewire.htm");
}

TEST_F(ServerWindow, PrintThroughTheStandardDialogGivesOneBlankPage)
{
    start();
    const QString file = QString::fromStdString(prefix.file("print.pdf"));
    tidewire::appPrinter().setOutputFileName(file);  // where no printer exists: a PDF file
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            answered = true;
            dialog->accept();
        }
    });
    answer.start(10);
    EXPECT_TRUE(frame->routeCommand(ID_FILE_PRINT));
    EXPECT_TRUE(answered);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Count 1")) << bytes.size();
}

TEST_F(ServerWindow, SaveWritesTheDataLessDocumentAsAnEmptyFileUnderTheChosenName)
{
    start();
    const QString file = QString::fromStdString(prefix.file("saved.bkv"));
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");  // what its Save button does
        }
    });
    answer.start(10);
    EXPECT_TRUE(frame->routeCommand(ID_FILE_SAVE));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(QFile(file).size(), 0);
    EXPECT_EQ(view->GetDocument()->GetTitle(), QStringLiteral("saved.bkv"));
}

TEST_F(ServerWindow, ConnectionsShowsTheListAndNeverHidesIt)
{
    start();
    CConnectionListDlg* list = view->GetConnectionList();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(frame->routeCommand(ID_CONNECTIONS));
        EXPECT_TRUE(list->isVisible());
    }
    list->RefreshList();
    ASSERT_EQ(list->listControl()->topLevelItemCount(), 1);
    EXPECT_EQ(list->listControl()->topLevelItem(0)->text(0), QStringLiteral("No clients connected"));
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(frame->routeCommand(ID_CONNECTIONS));
    EXPECT_TRUE(list->isVisible());
    list->close();  // the close box
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(view->GetConnectionList(), list);
}

TEST_F(ServerWindow, MenusToolbarAndPromptsAreThoseOfTheServer)
{
    start();
    ASSERT_TRUE(frame->documentMenuShown());
    QStringList titles;
    for (QAction* popup : frame->menuBar()->actions())
        titles << popup->text();
    EXPECT_EQ(titles, (QStringList {"&File", "&Serial", "TCP-&IP", "&Options", "&View", "&Help"}));

    const struct {
        UINT id;
        const char* status;
        const char* tip;
    } prompts[] = {
        {ID_PORT_CONFIGURATION, "Configuration of the COMM port", "COMM Config"},
        {ID_CONNECTIONS, "Toggle connection list", "Connection List"},
        {ID_COLORS, "Change terminal colors", "Terminal Colors"},
        {ID_HELP_CONTENTS, "Displays help contents", "Help Contents"},
        {ID_SEND_BREAK, "Send a break of a quarter second to the device", "Send Break"},
    };
    for (const auto& prompt : prompts) {
        QList<QAction*> found;
        for (QMenu* menu : frame->findChildren<QMenu*>())
            for (QAction* item : menu->actions())
                if (tidewire::commandId(item) == prompt.id && frame->menuBar()->actions().contains(menu->menuAction()))
                    found << item;
        ASSERT_EQ(found.size(), 1) << prompt.id;
        EXPECT_EQ(found[0]->statusTip(), QString::fromUtf8(prompt.status));
        EXPECT_EQ(found[0]->toolTip(), QString::fromUtf8(prompt.tip));
    }

    QList<UINT> buttons;
    for (QAction* button : frame->toolBar()->actions())
        buttons << tidewire::commandId(button);
    EXPECT_EQ(buttons, (QList<UINT> {ID_PORT_CONFIGURATION, ID_CONNECTIONS, ID_COLORS}));
    EXPECT_EQ(frame->toolBar()->iconSize(), QSize(17, 15));
    EXPECT_EQ(frame->toolBar()->allowedAreas(), Qt::AllToolBarAreas);

    // View > Toolbar and Status Bar hide and show their bars; the items carry the check marks.
    for (UINT id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        QWidget* bar = id == ID_VIEW_TOOLBAR ? static_cast<QWidget*>(frame->toolBar()) : frame->statusBarPanes();
        EXPECT_FALSE(bar->isHidden());
        CCmdUI shown(id);
        ASSERT_TRUE(frame->OnCmdMsg(id, &shown));
        EXPECT_TRUE(shown.checked());
        frame->routeCommand(id);
        EXPECT_TRUE(bar->isHidden());
        CCmdUI hidden(id);
        frame->OnCmdMsg(id, &hidden);
        EXPECT_FALSE(hidden.checked());
        frame->routeCommand(id);
        EXPECT_FALSE(bar->isHidden());
    }
    // Offscreen no lock is on: the indicator panes are there and blank.
    for (UINT id : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL})
        EXPECT_EQ(frame->statusBarPanes()->indicatorText(id), QString());
    EXPECT_EQ(frame->statusBarPanes()->currentMessage(), kListening);
}

TEST_F(ServerWindow, AcceleratorTable128RoutesEveryKey)
{
    start();
    const struct {
        QKeySequence key;
        UINT id;
    } table[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},    {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},   {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},   {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},    {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},   {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},  {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},             {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
        {QKeySequence(Qt::CTRL | Qt::Key_Pause), ID_SEND_BREAK},
    };
    for (const auto& entry : table) {
        QList<QAction*> bound;
        for (QAction* action : frame->actions())
            if (action->shortcuts().contains(entry.key))
                bound << action;
        ASSERT_EQ(bound.size(), 1) << entry.key.toString().toStdString();
        EXPECT_EQ(tidewire::commandId(bound[0]), entry.id) << entry.key.toString().toStdString();
    }
    // The edit and pane keys reach no handler; the print key reaches the view's printing.
    for (UINT id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_NEXT_PANE, ID_PREV_PANE})
        EXPECT_FALSE(frame->routeCommand(id)) << id;
    CCmdUI print(ID_FILE_PRINT);
    EXPECT_TRUE(view->OnCmdMsg(ID_FILE_PRINT, &print));
    CCmdUI setup(ID_FILE_PRINT_SETUP);
    frame->updateCommandActions({});
    EXPECT_TRUE(app->OnCmdMsg(ID_FILE_PRINT_SETUP, &setup));
}

}  // namespace
}  // namespace tidewire::test
