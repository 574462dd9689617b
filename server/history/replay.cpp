// The [Replay] settings and the first send of a replay.
#include "server/history/replay.h"

#include "server/clientsocket.h"
#include "server/ringbuffer.h"
#include "server/serversettings.h"

#include "platform/profile/profile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace {
constexpr const char* kReplay = "Replay";
constexpr const char* kScreen = "Screen";
constexpr const char* kHistoryLines = "HistoryLines";

std::string readKey(const char* key)
{
    std::array<char, 32> value {};
    GetPrivateProfileStringA(kReplay, key, "", value.data(), value.size(), ServerIniPath().c_str());
    return value.data();
}
}  // namespace

ReplaySettings LoadReplaySettings()
{
    ReplaySettings settings;
    settings.screen = readKey(kScreen) == "1";
    const std::string lines = readKey(kHistoryLines);
    long value = 0;
    const auto [end, error] = std::from_chars(lines.data(), lines.data() + lines.size(), value);
    if (error == std::errc() && end == lines.data() + lines.size() && value > 0)
        settings.historyLines = static_cast<int>(std::min<long>(value, kMaxReplayHistory));
    else if (error == std::errc::result_out_of_range && !lines.empty() && lines[0] != '-')
        settings.historyLines = kMaxReplayHistory;
    return settings;
}

bool SaveReplayScreen(bool on)
{
    return WritePrivateProfileStringA(kReplay, kScreen, on ? "1" : "0", ServerIniPath().c_str()) != FALSE;
}

bool SendReplay(CClientSocket& client, std::string_view snapshot)
{
    CRingBuffer* queue = client.GetSendBuffer();
    if (snapshot.empty())
        return true;
    if (!queue)
        return false;
    const int sent = client.Send(snapshot.data(), static_cast<int>(snapshot.size()));
    const std::size_t taken = sent > 0 ? static_cast<std::size_t>(sent) : 0;
    if (taken == snapshot.size())
        return true;
    const std::string_view rest = snapshot.substr(taken);
    return queue->Append(rest.data(), static_cast<DWORD>(rest.size())) != FALSE;
}
