// [Web] through the profile-string functions.
#include "server/web/websettings.h"

#include "server/serversettings.h"

#include "platform/profile/profile.h"

#include <QRandomGenerator>

#include <array>
#include <cstdio>

namespace {

constexpr const char* kWeb = "Web";

std::string readKey(const char* key, const char* fallback)
{
    std::array<char, 4096> value {};  // Cert and Key are paths
    GetPrivateProfileStringA(kWeb, key, fallback, value.data(), value.size(), ServerIniPath().c_str());
    return value.data();
}

}  // namespace

std::string NewWebToken()
{
    std::array<quint32, 4> bits {};
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    std::string token;
    for (quint32 word : bits) {
        std::array<char, 9> hex {};
        std::snprintf(hex.data(), hex.size(), "%08x", word);
        token += hex.data();
    }
    return token;
}

WebSettings LoadWebSettings()
{
    WebSettings settings;
    const std::string port = readKey("Port", "0");
    char* end = nullptr;
    const long value = std::strtol(port.c_str(), &end, 10);
    settings.port = end != port.c_str() && *end == '\0' && value > 0 && value <= 65535 ? static_cast<int>(value) : 0;
    settings.address = readKey("Address", "");
    settings.token = readKey("Token", "");
    settings.cert = readKey("Cert", "");
    settings.key = readKey("Key", "");
    settings.browsersMayType = readKey("BrowsersMayType", "0") == "1";
    if (settings.port != 0 && settings.token.empty()) {
        settings.token = NewWebToken();
        WritePrivateProfileStringA(kWeb, "Token", settings.token.c_str(), ServerIniPath().c_str());
    }
    return settings;
}
