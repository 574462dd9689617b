// The server window on a real X display (Xvfb) with the simulated device behind COM1: the
// device's demo screen is in the server's terminal, the toolbar and status bar are on screen, and
// the status bar's CAP follows the keyboard's Caps Lock. A screenshot of the window is written
// for the reader; what the test checks is what the terminal holds, never pixels.
#include "platform/framework/frames.h"
#include "server/bkvt100servapp.h"
#include "server/bkvt100servview.h"
#include "server/mainfrm.h"
#include "server/servermessages.h"
#include "server/serverstrings.h"
#include "platform/framework/messagebox.h"
#include "tests/support/support.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tidewire::test {
namespace {

// tidewire-devsim in demo mode as COM1 of the test's prefix, for the object's lifetime.
class SimulatedDevice {
public:
    SimulatedDevice()
    {
        const std::string program = builtProgram("tidewire-devsim");
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--com"), const_cast<char*>("COM1"), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            m_pid = -1;
    }
    ~SimulatedDevice()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

TEST(ServerScreen, TheDevicesScreenIsInTheServerWindowWithItsBars)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on the display xvfb-run gives it";
    serverMessages();
    addServerStrings();
    TempPrefix prefix;
    ASSERT_TRUE(run("'" + builtProgram("tidewire-regsvr") + "' '" + builtLibrary("libvt220.so") + "' >/dev/null"));
    std::filesystem::create_directories(prefix.file("ports"));
    SimulatedDevice device;
    ASSERT_TRUE(device.running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::is_symlink(prefix.file("ports/COM1")); }, 20000));
    setMessageBoxPresenter([](const MessageBoxRequest&) { return IDOK; });  // the first start's settings box

    {
        CBKVT100ServApp app;
        ASSERT_TRUE(app.InitInstance());
        auto* frame = static_cast<CMainFrame*>(app.mainFrame());
        auto* view = dynamic_cast<CBKVT100ServView*>(frame->MDIGetActive()->GetActiveView());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        QAccessibleInterface* terminal = QAccessible::queryAccessibleInterface(view->GetTerminal()->controlWidget());
        ASSERT_NE(terminal, nullptr);
        ASSERT_NE(terminal->textInterface(), nullptr);
        const auto screen = [&] { return terminal->textInterface()->text(0, -1); };
        // 0x17 at the start makes the device draw its whole screen.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return screen().contains(QStringLiteral("Tidewire simulated device on COM1"))
                && screen().contains(QStringLiteral("Ctrl+W (0x17) redraws this screen"));
        }, 20000)) << screen().toStdString();

        EXPECT_TRUE(frame->toolBar()->isVisible());
        EXPECT_GT(frame->toolBar()->height(), 0);
        EXPECT_TRUE(frame->statusBarPanes()->isVisible());
        EXPECT_TRUE(view->GetTerminal()->controlWidget()->isVisible());
        EXPECT_EQ(view->GetTerminal()->geometry(), view->rect());
        const std::string shot = builtProgram("server-window.png");
        EXPECT_TRUE(frame->grab().save(QString::fromStdString(shot), "PNG")) << shot;

        // Caps Lock pressed in the active window lights CAP; released again, it goes out.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        CStatusBar* status = frame->statusBarPanes();
        EXPECT_EQ(status->indicatorText(ID_INDICATOR_CAPS), QString());
        ASSERT_TRUE(run("xdotool key Caps_Lock"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return status->indicatorText(ID_INDICATOR_CAPS) == QStringLiteral("CAP"); }, 20000));
        ASSERT_TRUE(run("xdotool key Caps_Lock"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return status->indicatorText(ID_INDICATOR_CAPS).isEmpty(); }, 20000));
    }
    setMessageBoxPresenter({});
}

}  // namespace
}  // namespace tidewire::test
