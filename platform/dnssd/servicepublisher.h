// ServicePublisher: a set of DNS-SD services under one instance name, published through the
// Avahi daemon while one runs and published again whenever it comes back. Each publish replaces
// the whole set (an empty set withdraws it); a name another host uses is changed the way Avahi
// proposes ("Name #2"). Without a daemon it does nothing and says nothing.
#pragma once

#include "platform/dnssd/avahiconnection.h"

#include <avahi-client/publish.h>
#include <cstdint>
#include <string>
#include <vector>

namespace tidewire::dnssd {

struct ServiceRecord {
    std::string type;              // "_tidewire._tcp"
    std::uint16_t port = 0;
    std::vector<std::string> txt;  // "key=value" strings, in order
    bool operator==(const ServiceRecord&) const = default;
};

class ServicePublisher {
public:
    ServicePublisher();
    ~ServicePublisher();
    ServicePublisher(const ServicePublisher&) = delete;
    ServicePublisher& operator=(const ServicePublisher&) = delete;

    // Publishes `services` as `name` instead of what was published before; the same set again
    // changes nothing on the network.
    void publish(const std::string& name, const std::vector<ServiceRecord>& services);
    // The name in use: the one asked for, or Avahi's alternative after a collision.
    const std::string& name() const { return m_name; }

private:
    static void onGroupState(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self);
    void apply(AvahiClient* client);
    int addServices();  // AVAHI_OK or the first refusal's error
    void renameAfterCollision();

    std::string m_asked;  // the name the owner gave
    std::string m_name;
    std::vector<ServiceRecord> m_services;
    AvahiEntryGroup* m_group = nullptr;  // owned by the client
    AvahiConnection m_connection;  // last: its handlers use the members above
};

}  // namespace tidewire::dnssd
