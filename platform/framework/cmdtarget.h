// Command numbers on menu items and toolbar actions, and their routing through command targets
// (view, document, frame, application: the first target with a handler wins). Update handlers set
// enable states and check marks; a command no target handles is shown disabled.
#pragma once

#include "platform/base/wintypes.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <map>

class QAction;
class QMenu;
class QObject;

// The state an update handler sets for one command.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_id(id) {}
    UINT id() const { return m_id; }
    void Enable(bool on = true) { m_enabled = on; }
    void SetCheck(int check = 1) { m_checked = check != 0; }
    bool enabled() const { return m_enabled; }
    bool checked() const { return m_checked; }

private:
    UINT m_id;
    bool m_enabled = true;
    bool m_checked = false;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    void bindCommand(UINT id, std::function<void()> handler);
    void bindUpdateCommand(UINT id, std::function<void(CCmdUI&)> handler);

    // With ui null: runs this target's handler for `id`. With ui: runs its update handler, or, when
    // only a command handler is bound, enables the command. Returns true when this target took it.
    // Exceptions from handlers are shown in an error box and never leave this call.
    virtual bool OnCmdMsg(UINT id, CCmdUI* ui);

private:
    std::map<UINT, std::function<void()>> m_commands;
    std::map<UINT, std::function<void(CCmdUI&)>> m_updates;
};

namespace tidewire {

// Offers the command (or its update, when ui is given) to each target in order; null targets are
// skipped. Returns true when one took it. An update no target takes leaves ui disabled.
bool routeCommand(std::initializer_list<CCmdTarget*> chain, UINT id, CCmdUI* ui = nullptr);

// An action carrying command number `id`. `prompt` is "status text\ntooltip" (either part may be
// empty): the first line is the status bar text, the second the tooltip.
QAction* commandAction(UINT id, const QString& text, const QString& prompt, QObject* parent);

// The command number of an action made by commandAction; 0 for any other action.
UINT commandId(const QAction* action);

}  // namespace tidewire
