// AddressRange: one entry of a list of addresses, a single IPv4 or IPv6 address or a CIDR range
// ("192.168.1.7", "10.0.0.0/8", "::1", "fd00::/8"), and whether a peer's address falls in it.
// An IPv4 address seen through an IPv6 socket (::ffff:a.b.c.d) is the IPv4 address, on either
// side; other IPv6 ranges match IPv6 peers only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AddressRange {
public:
    // The entry, or nothing when it is not an address or a range: an address in the usual text
    // form (IPv4 dotted decimal, four parts), optionally "/" and a prefix length in decimal
    // (0..32 for IPv4, 0..128 for IPv6). Bits past the prefix are ignored.
    static std::optional<AddressRange> parse(std::string_view entry);

    // False for anything that is not an address.
    bool contains(std::string_view address) const;
    // The entry as it was given.
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    bool m_ipv6 = false;
    std::array<std::uint8_t, 16> m_bytes {};  // IPv4 in the first four
    unsigned m_prefix = 0;
};

// The entries of a list written as one line, split at commas and blanks; empty parts are skipped.
std::vector<std::string> splitAddressList(std::string_view list);
