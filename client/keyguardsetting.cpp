// Reading "KeyGuard" without ever turning it off by mistake.
#include "client/keyguardsetting.h"

#include "platform/registry/registry.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace {

// The number a text holds: leading blanks, an optional sign, decimal digits and nothing after,
// within 32 bits (signed, as a number value reads back, or unsigned).
std::optional<std::int64_t> plainNumber(const std::string& text)
{
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos)
        return std::nullopt;
    if (text[at] == '+')
        ++at;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data() + at, end, value);
    if (error != std::errc() || next != end || value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return value;
}

QString typeName(LONG type)
{
    switch (type) {
    case REG_NONE: return QStringLiteral("REG_NONE");
    case REG_SZ: return QStringLiteral("REG_SZ");
    case REG_EXPAND_SZ: return QStringLiteral("REG_EXPAND_SZ");
    case REG_BINARY: return QStringLiteral("REG_BINARY");
    case REG_MULTI_SZ: return QStringLiteral("REG_MULTI_SZ");
    case REG_QWORD: return QStringLiteral("REG_QWORD");
    default: return QStringLiteral("type %1").arg(type);
    }
}

}  // namespace

KeyGuardSetting keyGuardFromSetting(const std::optional<SettingValue>& stored)
{
    if (!stored)
        return {};
    if (stored->type == REG_DWORD || stored->type == REG_SZ) {
        if (const std::optional<std::int64_t> number = plainNumber(stored->text))
            return {static_cast<std::int32_t>(static_cast<std::uint32_t>(*number)), {}};
        return {1, QStringLiteral("The stored KeyGuard \"%1\" is not a 32-bit number: KeyGuard is on.")
                       .arg(QString::fromLatin1(stored->text.c_str()))};
    }
    return {1, QStringLiteral("The stored KeyGuard is a %1 value, not a number: KeyGuard is on.")
                   .arg(typeName(stored->type))};
}
