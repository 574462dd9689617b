// The services in one entry group: reset and filled anew at every change, committed at once.
#include "platform/dnssd/servicepublisher.h"

#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

namespace tidewire::dnssd {

ServicePublisher::ServicePublisher()
    : m_connection({[this](AvahiClient* client) { apply(client); }, [this] { m_group = nullptr; }})
{
}

// The client frees its group with it.
ServicePublisher::~ServicePublisher() = default;

void ServicePublisher::publish(const std::string& name, const std::vector<ServiceRecord>& services)
{
    if (name == m_asked && services == m_services)
        return;
    if (name != m_asked)
        m_name = m_asked = name;
    m_services = services;
    if (AvahiClient* client = m_connection.runningClient())
        apply(client);
}

void ServicePublisher::apply(AvahiClient* client)
{
    if (!m_group)
        m_group = avahi_entry_group_new(client, &ServicePublisher::onGroupState, this);
    if (!m_group)
        return;
    avahi_entry_group_reset(m_group);
    if (m_services.empty())
        return;
    for (int error = addServices(); error != AVAHI_OK; error = addServices()) {
        if (error != AVAHI_ERR_COLLISION)
            return;  // refused (a name too long, say): the program runs unannounced
        avahi_entry_group_reset(m_group);
        renameAfterCollision();
    }
    avahi_entry_group_commit(m_group);
}

int ServicePublisher::addServices()
{
    for (const ServiceRecord& service : m_services) {
        AvahiStringList* txt = nullptr;
        for (auto it = service.txt.rbegin(); it != service.txt.rend(); ++it)
            txt = avahi_string_list_add(txt, it->c_str());  // added at the front: the list comes out in order
        const int added = avahi_entry_group_add_service_strlst(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                               AvahiPublishFlags(0), m_name.c_str(),
                                                               service.type.c_str(), nullptr, nullptr,
                                                               service.port, txt);
        avahi_string_list_free(txt);
        if (added < 0)
            return added;
    }
    return AVAHI_OK;
}

void ServicePublisher::renameAfterCollision()
{
    char* other = avahi_alternative_service_name(m_name.c_str());
    m_name = other;
    avahi_free(other);
}

void ServicePublisher::onGroupState(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self)
{
    auto* publisher = static_cast<ServicePublisher*>(self);
    if (state != AVAHI_ENTRY_GROUP_COLLISION)
        return;
    publisher->m_group = group;
    publisher->renameAfterCollision();
    publisher->apply(avahi_entry_group_get_client(group));
}

}  // namespace tidewire::dnssd
