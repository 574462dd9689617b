// The browser door's settings, [Web] in the instance's server.ini: Port (0, the default, keeps it
// closed), Address (empty: every IPv4 address), Token (the secret every request carries), Cert
// and Key (PEM files: given, the door speaks HTTPS only) and BrowsersMayType (0: browsers watch
// only; 1: their keys go to the device under the server's typing policy).
#pragma once

#include <string>

struct WebSettings {
    int port = 0;
    std::string address;
    std::string token;
    std::string cert;  // both empty: plain HTTP
    std::string key;
    bool browsersMayType = false;
};

// The settings as they stand. With the door open and no token yet, a new one is made and stored,
// so the link stays the same from one start to the next. An out-of-range port keeps it closed.
WebSettings LoadWebSettings();

// Writes every key of [Web]; false when server.ini could not be written.
bool SaveWebSettings(const WebSettings& settings);

// 128 random bits from the system's source, as 32 lower-case hex digits.
std::string NewWebToken();
