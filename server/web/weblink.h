// The access link a browser opens: http(s)://HOST:PORT/?token=TOKEN, https when the certificate
// and its key are set. HOST is the address listened on; for every address it is one a browser on
// another machine can reach.
#pragma once

#include "server/web/websettings.h"

#include <string>

// The host part for `address` (what [Web] Address holds): a given address as it is (an IPv6 one in
// brackets); for every address, this machine's first IPv4 address that is not a loopback one
// (127.0.0.1 when there is none).
std::string WebLinkHost(const std::string& address);

std::string WebLink(const WebSettings& settings);
