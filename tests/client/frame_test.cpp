// The client's main frame with the real server: its toolbar follows a change of state that no
// command made (the server ending the connection), and its lock panes are named by state.
#include "tests/client/clientfixture.h"

#include "client/clientstrings.h"
#include "client/mainfrm.h"

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <csignal>

namespace tidewire::test {
namespace {

QAction* toolBarButton(CFrameWnd* frame, UINT id)
{
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (commandId(action) == id)
                return action;
    return nullptr;
}

TEST_F(ClientTest, TheToolBarFollowsTheServerEndingTheConnection)
{
    startServer();
    ASSERT_TRUE(startClient());
    QAction* connect = toolBarButton(m_app->frame(), ID_FILE_CONNECT);
    QAction* colors = toolBarButton(m_app->frame(), ID_OPTIONS_COLORS);
    ASSERT_TRUE(connect && colors);
    EXPECT_TRUE(connect->isEnabled());
    EXPECT_FALSE(colors->isEnabled());

    connectTo("127.0.0.1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !connect->isEnabled() && colors->isEnabled(); }, 20000));

    EXPECT_EQ(0, server->stop(SIGTERM));
    ASSERT_TRUE(waitConnected(false));
    // No command ran since: the buttons follow the state, not a command or a poll.
    EXPECT_TRUE(connect->isEnabled());
    EXPECT_FALSE(colors->isEnabled());
}

TEST_F(ClientTest, TheLockPanesAreNamedByState)
{
    ASSERT_TRUE(startClient());
    auto* bar = m_app->frame()->findChild<CStatusBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->indicatorAccessibleName(ID_INDICATOR_CAPS), "Caps Lock off");
    EXPECT_EQ(bar->indicatorAccessibleName(ID_INDICATOR_NUM), "Num Lock off");
    EXPECT_EQ(bar->indicatorAccessibleName(ID_INDICATOR_SCRL), "Scroll Lock off");
}

}  // namespace
}  // namespace tidewire::test
