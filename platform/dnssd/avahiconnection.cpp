// The Avahi client's life: made waiting for the daemon, made anew when the daemon went away.
#include "platform/dnssd/avahiconnection.h"

#include <QMetaObject>
#include <avahi-common/error.h>

namespace tidewire::dnssd {

AvahiConnection::AvahiConnection(Handlers handlers) : m_handlers(std::move(handlers))
{
    connect();
}

AvahiConnection::~AvahiConnection()
{
    release();
}

void AvahiConnection::connect()
{
    int error = 0;
    m_client = avahi_client_new(m_poll.poll(), AVAHI_CLIENT_NO_FAIL, &AvahiConnection::onState, this, &error);
    m_failure = m_client ? std::string() : std::string(avahi_strerror(error));
}

void AvahiConnection::release()
{
    if (m_client)
        avahi_client_free(m_client);
    m_client = nullptr;
    m_running = false;
    m_served = false;
}

void AvahiConnection::onState(AvahiClient* client, AvahiClientState state, void* self)
{
    static_cast<AvahiConnection*>(self)->stateChanged(client, state);
}

// The first call comes from inside avahi_client_new, before m_client is set: the client is the
// argument. A client that failed is freed outside its own callback.
void AvahiConnection::stateChanged(AvahiClient* client, AvahiClientState state)
{
    m_running = state == AVAHI_CLIENT_S_RUNNING;
    if (m_running) {
        m_client = client;
        m_served = true;
        if (m_handlers.running)
            m_handlers.running(client);
        return;
    }
    if (state != AVAHI_CLIENT_FAILURE)
        return;  // registering or a host name collision: the daemon carries on and runs again
    if (m_served && m_handlers.lost)
        m_handlers.lost();
    m_served = false;
    if (avahi_client_errno(client) != AVAHI_ERR_DISCONNECTED)
        return;
    QMetaObject::invokeMethod(&m_context, [this] {
        release();
        connect();
    }, Qt::QueuedConnection);
}

}  // namespace tidewire::dnssd
