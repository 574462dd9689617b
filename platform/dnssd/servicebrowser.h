// ServiceBrowser: the DNS-SD services of one type that the Avahi daemon finds, each resolved to
// an IPv4 address, port and TXT strings, kept current: a service that leaves is dropped, one
// whose records change is resolved again. `changed` runs after every change of the list. Without
// a daemon the list stays empty; a daemon that comes later is browsed then.
#pragma once

#include "platform/dnssd/avahiconnection.h"

#include <avahi-client/lookup.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tidewire::dnssd {

struct FoundService {
    std::string name;
    std::string host;     // "vm.local"
    std::string address;  // "192.168.1.20"
    std::uint16_t port = 0;
    std::vector<std::string> txt;  // "key=value" strings

    // The value of TXT `key` ("" when it has none).
    std::string value(const std::string& key) const;
    bool operator==(const FoundService&) const = default;
};

class ServiceBrowser {
public:
    ServiceBrowser(std::string type, std::function<void()> changed);
    ~ServiceBrowser();
    ServiceBrowser(const ServiceBrowser&) = delete;
    ServiceBrowser& operator=(const ServiceBrowser&) = delete;

    // The services resolved so far in the order they came, each address and port once.
    std::vector<FoundService> services() const;

private:
    struct Entry;
    static void onBrowse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                         AvahiLookupResultFlags, void* self);
    static void onResolve(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                          const char* name, const char*, const char*, const char* host, const AvahiAddress* address,
                          std::uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* entry);
    void start(AvahiClient* client);
    void forgetAll();
    void removed(AvahiIfIndex interface, AvahiProtocol protocol, const std::string& name, const std::string& domain);
    void tell() const;

    std::string m_type;
    std::function<void()> m_changed;
    AvahiServiceBrowser* m_browser = nullptr;  // owned by the client, as the resolvers are
    std::vector<std::unique_ptr<Entry>> m_entries;
    AvahiConnection m_connection;  // last: its handlers use the members above
};

}  // namespace tidewire::dnssd
