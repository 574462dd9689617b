// The in-process client fixture.
#include "tests/client/clientfixture.h"

#include "client/clientstrings.h"
#include "client/mainfrm.h"
#include "client/settings.h"
#include "platform/com/library.h"
#include "platform/com/runtime.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <chrono>

namespace tidewire::test {

void registerComponent(const std::string& name, bool unregister)
{
    com::SharedLibrary library(builtLibrary(name));
    ASSERT_TRUE(library.loaded()) << library.error();
    auto entry = library.function<HRESULT (*)()>(unregister ? "DllUnregisterServer" : "DllRegisterServer");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry(), S_OK) << name;
}

void ClientTest::SetUp()
{
    bringLoopbackUp();
    com1.linkAs("COM1");
    for (const char* name : {"libBKRegEdit.so", "libvt220.so", "libsocketctrl.so"})
        registerComponent(name);
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    m_comInitialized = true;
    m_previousPresenter = setMessageBoxPresenter([this](const MessageBoxRequest& box) {
        boxes.push_back(box);
        return IDOK;
    });
}

void ClientTest::TearDown()
{
    stopClient();
    setMessageBoxPresenter(m_previousPresenter);
    if (m_comInitialized)
        CoUninitialize();
    if (server) {
        EXPECT_EQ(std::string::npos, server->output().find("Sanitizer")) << server->output();
    }
}

void ClientTest::startServer()
{
    server = std::make_unique<ServerProcess>();
    ASSERT_EQ(std::string(1, '\x17'), com1.deviceRead(1, 30000)) << server->output();
}

bool ClientTest::startClient(const QStringList& arguments)
{
    m_app = std::make_unique<CBKVT100App>(arguments);
    if (!m_app->InitInstance())
        return false;
    return QTest::qWaitForWindowExposed(m_app->frame());
}

void ClientTest::stopClient()
{
    if (!m_app)
        return;
    if (m_app->frame() && m_app->frame()->isVisible())
        m_app->OnExit();
    m_app.reset();
}

void ClientTest::command(unsigned id)
{
    ASSERT_TRUE(m_app);
    m_app->routeCommand(id);
}

namespace {

QAction* findCommand(CFrameWnd* frame, unsigned id)
{
    QAction* found = nullptr;
    for (QAction* action : frame->findChildren<QAction*>()) {
        if (tidewire::commandId(action) != id)
            continue;
        if (qobject_cast<QMenu*>(action->parent()))
            return action;  // the menu item, rather than its toolbar button or key
        found = action;
    }
    return found;
}

}  // namespace

bool ClientTest::enabled(unsigned id)
{
    QAction* action = findCommand(m_app->frame(), id);
    if (!action)
        return false;
    m_app->frame()->updateCommandActions({action});
    return action->isEnabled();
}

QString ClientTest::statusText() const
{
    auto* frame = m_app ? dynamic_cast<CMainFrame*>(m_app->frame()) : nullptr;
    return frame ? frame->connectionStateText() : QString();
}

bool ClientTest::checked(unsigned id)
{
    QAction* action = findCommand(m_app->frame(), id);
    if (!action)
        return false;
    m_app->frame()->updateCommandActions({action});
    return action->isChecked();
}

void ClientTest::connectTo(const std::string& address)
{
    WriteStringSetting(clientSettingNames().ipAddress.get(), address);
    command(ID_FILE_CONNECT);
    ASSERT_TRUE(view()->IsConnected());
    ASSERT_EQ(std::string(1, '\x17'), deviceRead(1));
}

bool ClientTest::waitConnected(bool connected, int timeoutMs)
{
    return QTest::qWaitFor([&] { return view() && view()->IsConnected() == connected; }, timeoutMs);
}

QString ClientTest::screenText()
{
    QWidget* terminal = view()->GetTerminal()->controlWidget();
    const QPoint first(1, 1);
    const QPoint last(terminal->width() - 2, terminal->height() - 2);
    QTest::mousePress(terminal, Qt::LeftButton, {}, first);
    QTest::mouseMove(terminal, last);
    QTest::mouseRelease(terminal, Qt::LeftButton, {}, last);
    QApplication::clipboard()->clear();
    QTest::keyClick(terminal, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    return QApplication::clipboard()->text();
}

bool ClientTest::waitForScreen(const QString& text, int timeoutMs)
{
    return QTest::qWaitFor([&] { return screenText().contains(text); }, timeoutMs);
}

std::string ClientTest::deviceRead(std::size_t count, int timeoutMs)
{
    std::string got;
    (void)QTest::qWaitFor(  // the caller compares what came
        [&] {
            // Short waits at the device, so the client's own events run between them.
            got += com1.deviceRead(count - got.size(), 10);
            return got.size() >= count;
        },
        timeoutMs);
    return got;
}

void ClientTest::answerNextDialog(std::function<void(QDialog*)> answer)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start();
}

std::vector<QString> ClientTest::boxTexts() const
{
    std::vector<QString> texts;
    for (const MessageBoxRequest& box : boxes)
        texts.push_back(box.text);
    return texts;
}

}  // namespace tidewire::test
