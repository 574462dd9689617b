// [Log] in server.ini, and the check that a folder can hold the log.
#include "server/history/logsettings.h"

#include "server/serversettings.h"

#include "platform/profile/profile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* kLog = "Log";
constexpr std::uint64_t kLeastMaxSize = 4096;

std::string readKey(const char* key)
{
    std::array<char, 4096> value {};
    GetPrivateProfileStringA(kLog, key, "", value.data(), value.size(), ServerIniPath().c_str());
    return value.data();
}

bool writeKey(const char* key, const std::string& value)
{
    return WritePrivateProfileStringA(kLog, key, value.c_str(), ServerIniPath().c_str()) != FALSE;
}

// A whole non-negative number with an optional K, M or G; false for anything else.
bool parseSize(const std::string& text, std::uint64_t& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop == text.data())
        return false;
    if (stop == end)
        return true;
    if (stop + 1 != end)
        return false;
    const int shift = *stop == 'K' || *stop == 'k' ? 10 : *stop == 'M' || *stop == 'm' ? 20 : *stop == 'G' || *stop == 'g' ? 30 : -1;
    if (shift < 0 || value > (UINT64_MAX >> shift))
        return false;
    value <<= shift;
    return true;
}
}  // namespace

LogSettings LoadLogSettings()
{
    LogSettings settings;
    settings.folder = readKey("Folder");
    std::uint64_t number = 0;
    if (parseSize(readKey("MaxSize"), number))
        settings.maxSize = std::max(number, kLeastMaxSize);
    const std::string daily = readKey("Daily");
    settings.daily = daily != "0";
    if (parseSize(readKey("Keep"), number) && number < 1000000)
        settings.keep = std::max<int>(static_cast<int>(number), 1);
    settings.typedBytes = readKey("TypedBytes") == "1";
    return settings;
}

bool SaveLogSettings(const LogSettings& settings)
{
    return writeKey("Folder", settings.folder) && writeKey("MaxSize", std::to_string(settings.maxSize))
        && writeKey("Daily", settings.daily ? "1" : "0") && writeKey("Keep", std::to_string(settings.keep))
        && writeKey("TypedBytes", settings.typedBytes ? "1" : "0");
}

std::string RefuseLogFolder(const std::string& folder)
{
    if (folder.empty())
        return {};
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return folder + ": " + std::strerror(errno);
    if (S_ISFIFO(st.st_mode))
        return folder + " is a FIFO, not a folder";
    if (!S_ISDIR(st.st_mode))
        return folder + (S_ISREG(st.st_mode) ? " is a file, not a folder" : " is not a folder");
    // Tried, not inferred from the mode bits: they say nothing for root or a read-only mount.
    std::string probe = folder + "/.tidewire-log-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return folder + " cannot be written: " + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}
