// Windows that handle numbered messages, registered window messages (one process-wide id per name),
// SendMessage that is synchronous across threads, and window timers.
//
// Principles of operation: a CWnd binds handlers by message id. SendMessage on the window's own
// thread calls the handler at once. From another thread it queues the call, wakes the window's
// thread with a posted event and blocks until the handler has returned; the hand-over goes
// through a mutex and a condition variable of this layer, so ThreadSanitizer sees it. The window's
// thread runs queued calls from its event loop (modal dialogs and message boxes included) and from
// waitServicingSentMessages, which lets it wait for another thread without deadlocking against a
// SendMessage of that thread. A window destroyed with calls still queued answers them with 0.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/framework/cmdtarget.h"

#include <QWidget>
#include <functional>
#include <map>

class CWnd;
using HWND = CWnd*;

class CWnd : public QWidget, public CCmdTarget {
public:
    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;

    explicit CWnd(QWidget* parent = nullptr);
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Binds `handler` to `message`, replacing an earlier binding. Bind on the window's thread.
    void bindMessage(UINT message, MessageHandler handler);
    template <class T>
    void bindMessage(UINT message, T* object, LRESULT (T::*member)(WPARAM, LPARAM))
    {
        bindMessage(message, [object, member](WPARAM w, LPARAM l) { return (object->*member)(w, l); });
    }

    // Runs the handler bound to `message` on the calling thread; 0 (the default handling) when
    // none is bound. An exception that escapes the handler is shown in an error box, and the
    // result is then -1: no exception leaves a message.
    LRESULT dispatchMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Window timers: OnTimer(id) every `elapseMs` until KillTimer. Setting an id again restarts it.
    bool SetTimer(UINT_PTR id, UINT elapseMs);
    bool KillTimer(UINT_PTR id);

    // Creation in the framework's order: parent, window text and child id are set, then OnCreate
    // runs; -1 from it fails the creation. DestroyWindow runs OnDestroy once (owners call it before
    // they delete the object, as virtual calls cannot run from the destructor) and stops timers.
    bool Create(QWidget* parent, const QString& windowText, UINT childId, bool visible);
    bool DestroyWindow();
    bool IsCreated() const { return m_created; }
    UINT GetDlgCtrlID() const { return m_childId; }

protected:
    virtual int OnCreate();
    virtual void OnDestroy();
    virtual void OnTimer(UINT_PTR id);
    void timerEvent(QTimerEvent* event) override;

private:
    std::map<UINT, MessageHandler> m_handlers;
    std::map<UINT_PTR, int> m_timers;  // window timer id -> Qt timer id
    UINT m_childId = 0;
    bool m_created = false;
};

// The id of the window message named `name`: the same name always gives the same id, ids are
// handed out from 0xC000 up. 0 for a null or empty name. Thread-safe.
UINT RegisterWindowMessageA(const char* name);

// Runs `target`'s handler for `msg` on the target's thread and returns its result. From another
// thread it blocks until the handler has returned. 0 when `target` is null or no live window.
LRESULT SendMessage(HWND target, UINT msg, WPARAM wParam, LPARAM lParam);

// For a window's own thread (the GUI thread): waits until done() returns true or `timeoutMs`
// passed, running meanwhile every cross-thread SendMessage (and cross-thread message box) aimed at
// this thread. done() is polled every few milliseconds and whenever a call arrives. Returns done().
bool waitServicingSentMessages(const std::function<bool()>& done, int timeoutMs);
