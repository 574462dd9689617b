// The server address as the user gives it, on the command line or in "Server Info": HOST (a name
// or IPv4 address, port 5023), HOST:PORT, an IPv6 address bare or in brackets ("::1", "[::1]")
// and [IPv6]:PORT. The text itself is what is stored and shown.
#pragma once

#include <QString>
#include <string>

inline constexpr long kDefaultServerPort = 5023;

struct ServerAddress {
    std::string host;
    long port = kDefaultServerPort;
    bool ipv6 = false;  // an IPv6 address, not a name or an IPv4 one
    QString problem;  // why the text names no server; empty when it does
};

ServerAddress parseServerAddress(const std::string& text);

// HOST:PORT as a connect's detail names it ("[::1]:5023" for an IPv6 address).
QString hostAndPort(const ServerAddress& address);
