// One browser for the type and one resolver per service seen, kept open so changes come in.
#include "platform/dnssd/servicebrowser.h"

#include <algorithm>
#include <avahi-common/address.h>
#include <avahi-common/strlst.h>

namespace tidewire::dnssd {

// A service the browser saw on one interface, and what its resolver found (port 0: nothing yet).
struct ServiceBrowser::Entry {
    ServiceBrowser* owner;
    AvahiIfIndex interface;
    AvahiProtocol protocol;
    std::string name;
    std::string domain;
    AvahiServiceResolver* resolver = nullptr;
    FoundService found;
};

std::string FoundService::value(const std::string& key) const
{
    const std::string prefix = key + "=";
    for (const std::string& item : txt)
        if (item.compare(0, prefix.size(), prefix) == 0)
            return item.substr(prefix.size());
    return {};
}

ServiceBrowser::ServiceBrowser(std::string type, std::function<void()> changed)
    : m_type(std::move(type)),
      m_changed(std::move(changed)),
      m_connection({[this](AvahiClient* client) { start(client); }, [this] { forgetAll(); }})
{
}

ServiceBrowser::~ServiceBrowser() = default;

std::vector<FoundService> ServiceBrowser::services() const
{
    std::vector<FoundService> list;
    for (const auto& entry : m_entries) {
        const FoundService& found = entry->found;
        const bool listed = std::any_of(list.begin(), list.end(), [&](const FoundService& other) {
            return other.address == found.address && other.port == found.port;
        });
        if (found.port != 0 && !listed)
            list.push_back(found);
    }
    return list;
}

// IPv4 only: the server listens on IPv4 unless told otherwise, and an IPv6 answer would mostly
// be a link-local address, useless without its interface.
void ServiceBrowser::start(AvahiClient* client)
{
    if (m_browser)
        return;  // the daemon re-registered its host: the browser goes on
    m_browser = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, m_type.c_str(), nullptr,
                                          AvahiLookupFlags(0), &ServiceBrowser::onBrowse, this);
}

void ServiceBrowser::forgetAll()
{
    m_browser = nullptr;
    const bool hadAny = !services().empty();
    m_entries.clear();
    if (hadAny)
        tell();
}

void ServiceBrowser::onBrowse(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                              AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                              AvahiLookupResultFlags, void* self)
{
    auto* owner = static_cast<ServiceBrowser*>(self);
    if (event == AVAHI_BROWSER_REMOVE) {
        owner->removed(interface, protocol, name, domain);
    } else if (event == AVAHI_BROWSER_NEW) {
        auto entry = std::make_unique<Entry>(Entry {owner, interface, protocol, name, domain, nullptr, {}});
        entry->resolver = avahi_service_resolver_new(avahi_service_browser_get_client(browser), interface, protocol,
                                                     name, type, domain, AVAHI_PROTO_INET, AvahiLookupFlags(0),
                                                     &ServiceBrowser::onResolve, entry.get());
        if (entry->resolver)
            owner->m_entries.push_back(std::move(entry));
    }
}

void ServiceBrowser::removed(AvahiIfIndex interface, AvahiProtocol protocol, const std::string& name,
                             const std::string& domain)
{
    const auto gone = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& entry) {
        return entry->interface == interface && entry->protocol == protocol && entry->name == name &&
               entry->domain == domain;
    });
    if (gone == m_entries.end())
        return;
    avahi_service_resolver_free((*gone)->resolver);
    const bool listed = (*gone)->found.port != 0;
    m_entries.erase(gone);
    if (listed)
        tell();
}

void ServiceBrowser::onResolve(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                               const char* name, const char*, const char*, const char* host,
                               const AvahiAddress* address, std::uint16_t port, AvahiStringList* txt,
                               AvahiLookupResultFlags, void* self)
{
    auto* entry = static_cast<Entry*>(self);
    FoundService found;  // a failed resolve (the service went quiet) unlists it
    if (event == AVAHI_RESOLVER_FOUND && address && port != 0) {
        char text[AVAHI_ADDRESS_STR_MAX] = {};
        avahi_address_snprint(text, sizeof text, address);
        found = {name, host ? host : "", text, port, {}};
        for (AvahiStringList* item = txt; item; item = avahi_string_list_get_next(item))
            found.txt.emplace_back(reinterpret_cast<const char*>(avahi_string_list_get_text(item)),
                                   avahi_string_list_get_size(item));
    }
    if (found == entry->found)
        return;
    entry->found = std::move(found);
    entry->owner->tell();
}

void ServiceBrowser::tell() const
{
    if (m_changed)
        m_changed();
}

}  // namespace tidewire::dnssd
