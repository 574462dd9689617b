// Command routing through view, document, child frame, main frame and application, with update
// handlers, on a real multi-document frame.
#include "platform/framework/app.h"
#include "platform/framework/frames.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Recorder {
    std::string log;
};

struct TestDoc : CDocument {
    bool OnNewDocument() override
    {
        SetTitle(QStringLiteral("Server"));
        return CDocument::OnNewDocument();
    }
};

struct TestView : CView {
    int initialUpdates = 0;
    void OnInitialUpdate() override { ++initialUpdates; }
};

struct TestApp : CWinApp {
    bool InitInstance() override { return true; }
};

class Routing : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.setMainFrame(std::make_unique<CMDIFrameWnd>(&app));
        app.AddDocTemplate(std::make_unique<CMultiDocTemplate>(
            [] { return std::make_unique<TestDoc>(); }, [] { return new CMDIChildWnd; },
            [this] { return view = new TestView; }));
        app.OnFileNew();
        ASSERT_NE(nullptr, view);
        child = app.mainFrame()->MDIGetActive();
        ASSERT_NE(nullptr, child);
    }

    TestApp app;
    TestView* view = nullptr;
    CMDIChildWnd* child = nullptr;
    Recorder recorder;
};

TEST_F(Routing, TheNewDocumentGetsItsFrameViewTitleAndOneInitialUpdate)
{
    EXPECT_EQ(1, view->initialUpdates);
    EXPECT_EQ(QStringLiteral("Server"), child->GetActiveDocument()->GetTitle());
    EXPECT_EQ(child->GetActiveDocument(), view->GetDocument());
    EXPECT_TRUE(app.mainFrame()->windowTitle().endsWith(QStringLiteral(" - Server")));
}

TEST_F(Routing, TheFirstTargetInOrderWins)
{
    const std::pair<CCmdTarget*, std::string> chain[] = {
        {view, "view"}, {child->GetActiveDocument(), "doc"}, {child, "child"},
        {app.mainFrame(), "frame"}, {&app, "app"}};
    const std::size_t count = std::size(chain);
    for (std::size_t first = 0; first < count; ++first) {
        const UINT id = 34000 + static_cast<UINT>(first);
        for (std::size_t i = first; i < count; ++i) {
            const std::string label = chain[i].second;
            chain[i].first->bindCommand(id, [this, label] { recorder.log += label; });
        }
        recorder.log.clear();
        EXPECT_TRUE(app.mainFrame()->routeCommand(id));
        EXPECT_EQ(chain[first].second, recorder.log);
    }
    EXPECT_FALSE(app.mainFrame()->routeCommand(34999));
}

TEST_F(Routing, UpdateHandlersSetEnableAndCheckAndUnhandledCommandsAreDisabled)
{
    QMenu menu;
    QAction* handled = tidewire::commandAction(32771, QStringLiteral("Port &Configuration"),
                                               QStringLiteral("Configuration of the COMM port\nCOMM Config"),
                                               &menu);
    QAction* updated = tidewire::commandAction(32772, QStringLiteral("&Connections"), QString(), &menu);
    updated->setCheckable(true);
    QAction* orphan = tidewire::commandAction(32773, QStringLiteral("Nothing"), QString(), &menu);
    menu.addActions({handled, updated, orphan});
    view->bindCommand(32771, [] {});
    child->bindUpdateCommand(32772, [](CCmdUI& ui) {
        ui.Enable(false);
        ui.SetCheck(1);
    });
    app.mainFrame()->updateCommandActions(menu.actions());
    EXPECT_TRUE(handled->isEnabled());
    EXPECT_FALSE(updated->isEnabled());
    EXPECT_TRUE(updated->isChecked());
    EXPECT_FALSE(orphan->isEnabled());
    EXPECT_EQ(32771u, tidewire::commandId(handled));
    EXPECT_EQ(QStringLiteral("Configuration of the COMM port"), handled->statusTip());
    EXPECT_EQ(QStringLiteral("COMM Config"), handled->toolTip());
    EXPECT_EQ(0u, tidewire::commandId(nullptr));
}

TEST_F(Routing, ATriggeredMenuActionRunsItsCommand)
{
    auto* menu = new QMenu(app.mainFrame());
    menu->addAction(tidewire::commandAction(32771, QStringLiteral("Port &Configuration"), QString(), menu));
    app.mainFrame()->addCommandMenu(menu);
    int runs = 0;
    view->bindCommand(32771, [&] { ++runs; });
    menu->actions().first()->trigger();
    EXPECT_EQ(1, runs);
}

}  // namespace
