// server.ini through the profile-string functions.
#include "server/serversettings.h"

#include "platform/base/prefix.h"
#include "platform/profile/profile.h"

#include <array>
#include <cstring>

namespace {
constexpr const char* kDevice = "Device";
constexpr const char* kRedrawRequest = "RedrawRequest";
}  // namespace

std::string ServerIniPath()
{
    return tidewire::prefixFile("server.ini");
}

bool LoadRedrawRequest()
{
    std::array<char, 16> value {};
    GetPrivateProfileStringA(kDevice, kRedrawRequest, "1", value.data(), value.size(),
                             ServerIniPath().c_str());
    return std::strcmp(value.data(), "0") != 0;
}

bool SaveRedrawRequest(bool on)
{
    return WritePrivateProfileStringA(kDevice, kRedrawRequest, on ? "1" : "0", ServerIniPath().c_str())
        != FALSE;
}
