// AvahiConnection: one client of the Avahi daemon over D-Bus, on the Qt event loop of the thread
// that makes it, that copes with the daemon's absence. With no daemon yet it waits for one to
// appear; when the daemon goes away (stopped, restarted) it makes a new client that waits again.
// With no D-Bus at all it stays idle: announcing and browsing are extras, never failures.
//
// Whoever uses the connection makes its entry groups and browsers in `running` and forgets them
// in `lost`: the client that owned them has freed them.
#pragma once

#include "platform/dnssd/qtavahipoll.h"

#include <QObject>
#include <avahi-client/client.h>
#include <functional>
#include <string>

namespace tidewire::dnssd {

class AvahiConnection {
public:
    struct Handlers {
        // The daemon serves: at first, and again after it re-registered the host (its name
        // changed or collided), when what was published is to be published anew.
        std::function<void(AvahiClient*)> running;
        std::function<void()> lost;                 // the daemon's objects are gone
    };
    explicit AvahiConnection(Handlers handlers);
    ~AvahiConnection();
    AvahiConnection(const AvahiConnection&) = delete;
    AvahiConnection& operator=(const AvahiConnection&) = delete;

    // The client while the daemon serves, else null.
    AvahiClient* runningClient() const { return m_running ? m_client : nullptr; }
    // Why there is no client at all ("Daemon not running", "An unexpected D-Bus error occurred"),
    // empty while there is one.
    const std::string& failure() const { return m_failure; }

private:
    static void onState(AvahiClient* client, AvahiClientState state, void* self);
    void stateChanged(AvahiClient* client, AvahiClientState state);
    void connect();
    void release();

    Handlers m_handlers;
    QtAvahiPoll m_poll;
    AvahiClient* m_client = nullptr;
    bool m_running = false;
    bool m_served = false;  // `running` was told since the client was made
    std::string m_failure;
    QObject m_context;  // ends the queued reconnection with the object
};

}  // namespace tidewire::dnssd
