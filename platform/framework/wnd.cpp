// CWnd message tables and timers, registered window messages, SendMessage.
#include "platform/framework/wnd.h"

#include "platform/framework/guard.h"
#include "platform/framework/sentcalls.h"

#include <QTimerEvent>
#include <mutex>
#include <string>
#include <unordered_map>

CWnd::CWnd(QWidget* parent) : QWidget(parent)
{
    tidewire::enlistReceiver(this);
}

CWnd::~CWnd()
{
    tidewire::retireReceiver(this);
}

void CWnd::bindMessage(UINT message, MessageHandler handler)
{
    m_handlers[message] = std::move(handler);
}

LRESULT CWnd::dispatchMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto found = m_handlers.find(message);
    if (found == m_handlers.end())
        return 0;
    LRESULT result = -1;
    // The handler may destroy this window; only the local copy is used afterwards.
    const MessageHandler handler = found->second;
    tidewire::runReportingExceptions([&] { result = handler(wParam, lParam); });
    return result;
}

bool CWnd::SetTimer(UINT_PTR id, UINT elapseMs)
{
    KillTimer(id);
    const int qtId = startTimer(static_cast<int>(elapseMs));
    if (qtId == 0)
        return false;
    m_timers[id] = qtId;
    return true;
}

bool CWnd::KillTimer(UINT_PTR id)
{
    const auto found = m_timers.find(id);
    if (found == m_timers.end())
        return false;
    killTimer(found->second);
    m_timers.erase(found);
    return true;
}

bool CWnd::Create(QWidget* parent, const QString& windowText, UINT childId, bool visible)
{
    if (m_created)
        return false;
    setParent(parent);
    setWindowTitle(windowText);
    m_childId = childId;
    int result = -1;
    tidewire::runReportingExceptions([&] { result = OnCreate(); });
    if (result == -1)
        return false;
    m_created = true;
    setVisible(visible);
    return true;
}

bool CWnd::DestroyWindow()
{
    if (!m_created)
        return false;
    m_created = false;
    tidewire::runReportingExceptions([&] { OnDestroy(); });
    for (const auto& [id, qtId] : m_timers)
        killTimer(qtId);
    m_timers.clear();
    hide();
    return true;
}

int CWnd::OnCreate()
{
    return 0;
}

void CWnd::OnDestroy()
{
}

void CWnd::OnTimer(UINT_PTR)
{
}

void CWnd::timerEvent(QTimerEvent* event)
{
    for (const auto& [id, qtId] : m_timers) {
        if (qtId == event->timerId()) {
            const UINT_PTR windowTimer = id;
            tidewire::runReportingExceptions([&] { OnTimer(windowTimer); });
            return;
        }
    }
    QWidget::timerEvent(event);
}

UINT RegisterWindowMessageA(const char* name)
{
    struct Registry {
        std::mutex mutex;
        std::unordered_map<std::string, UINT> ids;
        UINT next = 0xC000;
    };
    static Registry registry;
    if (!name || !*name)
        return 0;
    std::lock_guard lock(registry.mutex);
    const auto [it, added] = registry.ids.try_emplace(name, registry.next);
    if (added) {
        if (registry.next > 0xFFFF) {
            registry.ids.erase(it);
            return 0;
        }
        ++registry.next;
    }
    return it->second;
}

LRESULT SendMessage(HWND target, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!target)
        return 0;
    return tidewire::sendCall(
        target, [=] { return target->dispatchMessage(msg, wParam, lParam); }, 0);
}

bool waitServicingSentMessages(const std::function<bool()>& done, int timeoutMs)
{
    return tidewire::waitServicingSentCalls(done, timeoutMs);
}
