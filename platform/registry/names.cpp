// Case folding of names and splitting of key paths.
#include "platform/registry/names.h"

#include "platform/registry/registry.h"

namespace tidewire::registry {

namespace {

char foldChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'a' && byte <= 'z')
        return static_cast<char>(byte - 0x20);
    // à..þ fold onto À..Þ; ÷ (0xF7) is no letter, ÿ has no upper case in ISO-8859-1.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)
        return static_cast<char>(byte - 0x20);
    return c;
}

}  // namespace

std::string foldName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = foldChar(c);
    return folded;
}

LONG splitKeyPath(const char* path, std::vector<std::string>& names)
{
    names.clear();
    if (!path || !*path)
        return ERROR_SUCCESS;
    std::string_view rest(path);
    if (rest.back() == '\\')
        rest.remove_suffix(1);
    while (true) {
        const std::size_t slash = rest.find('\\');
        const std::string_view name = rest.substr(0, slash);
        if (name.empty())
            return ERROR_BADKEY;
        if (name.size() > maxKeyNameLength)
            return ERROR_INVALID_PARAMETER;
        names.emplace_back(name);
        if (slash == std::string_view::npos)
            return ERROR_SUCCESS;
        rest.remove_prefix(slash + 1);
    }
}

}  // namespace tidewire::registry
