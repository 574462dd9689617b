// The typing policy: matching a peer and the [Typing] section of server.ini.
#include "server/typing/typingpolicy.h"

#include "platform/profile/profile.h"
#include "server/serversettings.h"

#include <QStringList>
#include <algorithm>
#include <cctype>

namespace {
constexpr const char* kTyping = "Typing";
constexpr const char* kPolicy = "Policy";
constexpr const char* kAllowed = "Allowed";
constexpr DWORD kLongestValue = 1 << 20;

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The whole value, or nothing when it is longer than kLongestValue: a value cut short could name
// a wider range ("10.0.0.0/2" of "10.0.0.0/24").
std::optional<std::string> readValue(const char* key, const char* defaultValue)
{
    const std::string path = ServerIniPath();
    for (DWORD size = 256; size <= kLongestValue; size *= 2) {
        std::string value(size, '\0');
        const DWORD length = GetPrivateProfileStringA(kTyping, key, defaultValue, value.data(), size, path.c_str());
        if (length + 1 < size) {
            value.resize(length);
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

bool TypingPolicy::mayType(std::string_view address) const
{
    switch (mode) {
    case TypingMode::All: return true;
    case TypingMode::None: return false;
    case TypingMode::Listed:
        return std::any_of(allowed.begin(), allowed.end(),
                           [address](const AddressRange& range) { return range.contains(address); });
    }
    return false;
}

const char* typingModeName(TypingMode mode)
{
    switch (mode) {
    case TypingMode::All: return "all";
    case TypingMode::Listed: return "listed";
    case TypingMode::None: return "none";
    }
    return "none";
}

std::optional<TypingMode> parseTypingMode(std::string_view text)
{
    for (TypingMode mode : {TypingMode::All, TypingMode::Listed, TypingMode::None})
        if (equalsIgnoringCase(text, typingModeName(mode)))
            return mode;
    return std::nullopt;
}

ParsedAddressList parseAddressList(std::string_view list)
{
    ParsedAddressList parsed;
    for (const std::string& entry : splitAddressList(list)) {
        if (auto range = AddressRange::parse(entry))
            parsed.ranges.push_back(std::move(*range));
        else
            parsed.refused.push_back(entry);
    }
    return parsed;
}

std::string joinAddressList(const std::vector<AddressRange>& ranges)
{
    std::string joined;
    for (const AddressRange& range : ranges)
        joined += (joined.empty() ? "" : ", ") + range.text();
    return joined;
}

TypingPolicy LoadTypingPolicy(QString& problems)
{
    QStringList told;
    TypingPolicy policy;
    const std::string modeText = readValue(kPolicy, typingModeName(TypingMode::All)).value_or("");
    if (const auto mode = parseTypingMode(modeText)) {
        policy.mode = *mode;
    } else {
        policy.mode = TypingMode::None;
        told << QStringLiteral("Policy \"%1\" is not all, listed or none: no client may type")
                    .arg(QString::fromLatin1(modeText.substr(0, 40)));
    }
    const std::optional<std::string> allowed = readValue(kAllowed, "");
    if (!allowed)
        told << QStringLiteral("Allowed is longer than %1 bytes: nobody is listed").arg(kLongestValue);
    ParsedAddressList list = parseAddressList(allowed.value_or(""));
    policy.allowed = std::move(list.ranges);
    if (!list.refused.empty()) {
        QStringList quoted;
        for (const std::string& entry : list.refused)
            quoted << QLatin1Char('"') + QString::fromLatin1(entry) + QLatin1Char('"');
        told << QStringLiteral("Allowed: skipped %1, not an address or range").arg(quoted.join(QStringLiteral(", ")));
    }
    problems = told.isEmpty() ? QString()
                              : QStringLiteral("%1 [Typing] %2")
                                    .arg(QString::fromLocal8Bit(ServerIniPath().c_str()), told.join(QStringLiteral("; ")));
    return policy;
}

bool SaveTypingPolicy(const TypingPolicy& policy)
{
    const std::string path = ServerIniPath();
    return WritePrivateProfileStringA(kTyping, kPolicy, typingModeName(policy.mode), path.c_str()) != FALSE
        && WritePrivateProfileStringA(kTyping, kAllowed, joinAddressList(policy.allowed).c_str(), path.c_str()) != FALSE;
}
