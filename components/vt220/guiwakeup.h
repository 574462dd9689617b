// Runs a handler on the thread that made the object (the GUI thread) when another thread asks.
// The request is a bare posted event: the data the handler needs travels under the caller's own
// lock, never inside the request, so nothing but the wake-up crosses the threads unguarded.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>

namespace tidewire::vt220 {

class GuiWakeup : public QObject {
public:
    explicit GuiWakeup(std::function<void()> handler) : m_handler(std::move(handler)) {}

    // Any thread: the handler runs once on the object's thread for every call.
    void post() { QCoreApplication::postEvent(this, new QEvent(kWakeup)); }

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() == kWakeup)
            m_handler();
    }

private:
    static constexpr QEvent::Type kWakeup = QEvent::User;
    std::function<void()> m_handler;
};

}  // namespace tidewire::vt220
