// CCommandFrame: what every main frame shares, the single-document one and the multi-document one.
// It routes each command of its menus, toolbars and keys through the frame's own targets (active
// view, its document, a child frame), the frame itself and the application: the first handler
// wins. Update handlers set enable states and check marks: a menu's before it opens; toolbar
// buttons' after every command the frame routes, at every change of the program's activation,
// and whenever the program says its state changed without a command (updateToolBars); no timer
// wakes an idle program for them.
#pragma once

#include "platform/framework/cmdtarget.h"

#include <QList>
#include <QMainWindow>
#include <array>

class QMenu;
class QToolBar;

class CCommandFrame : public QMainWindow, public CCmdTarget {
public:
    // `application` is the last command target of the route (may be null).
    explicit CCommandFrame(CCmdTarget* application);
    ~CCommandFrame() override;

    // Routes command `id` as if its menu item was chosen. Returns true when a target took it.
    bool routeCommand(UINT id);
    // Runs the update handlers of every command action among `actions`.
    void updateCommandActions(const QList<QAction*>& actions);
    // Runs the update handlers of the toolbar buttons now.
    void updateToolBars();

    // Wires a menu, a toolbar or a key (a shortcut-only command action): their command actions
    // route through this frame and update as said above.
    void addCommandMenu(QMenu* menu);
    void addCommandToolBar(QToolBar* toolBar);
    void addCommandKey(QAction* action);

protected:
    // The frame's own targets before itself in the route, in order; null where there is none.
    using FrameTargets = std::array<CCmdTarget*, 3>;
    virtual FrameTargets frameTargets() const = 0;

private:
    bool route(UINT id, CCmdUI* ui);
    void wireAction(QAction* action);

    CCmdTarget* m_application;
    QList<QToolBar*> m_toolBars;
};
