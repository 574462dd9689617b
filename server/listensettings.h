// Where the server listens: [Listen] Port and Address of the instance's server.ini. Without them
// it listens on TCP port 5023 on every IPv4 address.
#pragma once

#include "platform/base/wintypes.h"

#include <QString>
#include <QStringList>
#include <optional>

constexpr UINT kDefaultListenPort = 5023;

struct ListenSettings {
    UINT port = kDefaultListenPort;
    // A numeric IPv4 address, or "::" (every IPv6 and IPv4 address); empty: every IPv4 address.
    QString address;

    bool operator==(const ListenSettings&) const = default;
    // The address family of `address` (AF_INET or AF_INET6).
    int family() const;
    // "5023", "127.0.0.1:5023", "[::]:5023", for messages.
    QString text() const;
};

// The port of `text` (1 to 65535, digits only), or nothing.
std::optional<UINT> ParseListenPort(const QString& text);
// Whether `text` is a numeric address the server may listen on (empty: every IPv4 address).
bool IsListenAddress(const QString& text);

// Reads [Listen] Port and Address; a value that is no port or address keeps its default and adds
// a line naming it to `troubles`. Missing keys are the defaults and say nothing.
ListenSettings LoadListenSettings(QStringList& troubles);
// Writes both keys; false when server.ini could not be written.
bool SaveListenSettings(const ListenSettings& settings);
