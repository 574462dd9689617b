// [Web] through the profile-string functions.
#include "server/web/websettings.h"

#include "server/listensettings.h"
#include "server/serversettings.h"

#include "platform/profile/profile.h"

#include <QRandomGenerator>

#include <array>
#include <cstdio>
#include <utility>

namespace {

constexpr const char* kWeb = "Web";

std::string readKey(const char* key, const char* fallback)
{
    std::array<char, 4096> value {};  // a file path fits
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
    // A value that is no TCP port keeps the door shut, as 0 does.
    settings.port = static_cast<int>(ParseListenPort(QString::fromStdString(readKey("Port", "0")).trimmed()).value_or(0));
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

bool SaveWebSettings(const WebSettings& settings)
{
    const std::string path = ServerIniPath();
    const std::string port = std::to_string(settings.port);
    const std::pair<const char*, const char*> keys[] = {
        {"Port", port.c_str()},
        {"Address", settings.address.c_str()},
        {"Token", settings.token.c_str()},
        {"Cert", settings.cert.c_str()},
        {"Key", settings.key.c_str()},
        {"BrowsersMayType", settings.browsersMayType ? "1" : "0"},
    };
    for (const auto& [key, value] : keys)
        if (!WritePrivateProfileStringA(kWeb, key, value, path.c_str()))
            return false;
    return true;
}
