// Address ranges: parsing with inet_pton (strict forms only) and matching by prefix bits.
#include "server/typing/addressrange.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

struct Address {
    bool ipv6 = false;
    std::array<std::uint8_t, 16> bytes {};
};

constexpr std::array<std::uint8_t, 12> kMappedPrefix {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool isMapped(const Address& address)
{
    return address.ipv6 && std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), address.bytes.begin());
}

// Its IPv4 form when it is an IPv4-mapped IPv6 address.
Address unmapped(Address address)
{
    if (isMapped(address)) {
        address.ipv6 = false;
        std::memmove(address.bytes.data(), address.bytes.data() + 12, 4);
        std::fill(address.bytes.begin() + 4, address.bytes.end(), 0);
    }
    return address;
}

std::optional<Address> parseAddress(std::string_view text)
{
    const std::string copy(text);  // inet_pton wants a terminated string
    Address address;
    if (inet_pton(AF_INET, copy.c_str(), address.bytes.data()) == 1)
        return address;
    address.ipv6 = true;
    if (inet_pton(AF_INET6, copy.c_str(), address.bytes.data()) == 1)
        return address;
    return std::nullopt;
}

bool samePrefix(const std::array<std::uint8_t, 16>& a, const std::array<std::uint8_t, 16>& b, unsigned bits)
{
    const unsigned whole = bits / 8;
    if (!std::equal(a.begin(), a.begin() + whole, b.begin()))
        return false;
    const unsigned rest = bits % 8;
    if (rest == 0)
        return true;
    const auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
    return (a[whole] & mask) == (b[whole] & mask);
}

}  // namespace

std::optional<AddressRange> AddressRange::parse(std::string_view entry)
{
    const std::size_t slash = entry.find('/');
    const auto parsed = parseAddress(entry.substr(0, slash));
    if (!parsed)
        return std::nullopt;
    unsigned prefix = parsed->ipv6 ? 128 : 32;
    if (slash != std::string_view::npos) {
        const std::string_view digits = entry.substr(slash + 1);
        unsigned given = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), given);
        // Digits only: from_chars takes no sign or blanks, and nothing may follow them.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || given > prefix)
            return std::nullopt;
        prefix = given;
    }
    AddressRange range;
    range.m_text = std::string(entry);
    // A mapped range that stays inside the mapped block is the IPv4 range it maps; a wider one is
    // an IPv6 range and matches IPv6 peers only.
    const bool mappedIPv4 = isMapped(*parsed) && prefix >= 96;
    const Address address = mappedIPv4 ? unmapped(*parsed) : *parsed;
    range.m_ipv6 = address.ipv6;
    range.m_bytes = address.bytes;
    range.m_prefix = mappedIPv4 ? prefix - 96 : prefix;
    return range;
}

bool AddressRange::contains(std::string_view text) const
{
    const auto parsed = parseAddress(text);
    if (!parsed)
        return false;
    const Address address = unmapped(*parsed);
    return address.ipv6 == m_ipv6 && samePrefix(address.bytes, m_bytes, m_prefix);
}

std::vector<std::string> splitAddressList(std::string_view list)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t stop = list.find_first_of(", \t\r\n", start);
        const std::size_t end = stop == std::string_view::npos ? list.size() : stop;
        if (end > start)
            entries.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}
