// The server address as the user gives it, on the command line or in "Server Info": HOST (a name
// or IPv4 address, port 5023) or HOST:PORT. The text itself is what is stored and shown.
#pragma once

#include <QString>
#include <string>

inline constexpr long kDefaultServerPort = 5023;

struct ServerAddress {
    std::string host;
    long port = kDefaultServerPort;
    QString problem;  // why the text names no server; empty when it does
};

ServerAddress parseServerAddress(const std::string& text);
