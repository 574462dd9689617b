// Reading whole text values: size first, then the data, again if it grew in between.
#include "platform/com/regtext.h"

#include <vector>

namespace tidewire::com {

std::optional<std::string> readTextValue(HKEY key, const char* valueName, LONG& error)
{
    DWORD type = REG_NONE;
    DWORD size = 0;
    error = RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size);
    for (int attempt = 0; attempt < 3 && error == ERROR_SUCCESS; ++attempt) {
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            error = ERROR_INVALID_DATA;
            return std::nullopt;
        }
        std::vector<BYTE> data(size + 1, 0);
        DWORD got = size;
        error = RegQueryValueExA(key, valueName, nullptr, &type, data.data(), &got);
        if (error == ERROR_MORE_DATA) {
            size = got;
            error = ERROR_SUCCESS;
            continue;
        }
        if (error != ERROR_SUCCESS)
            break;
        std::string text(reinterpret_cast<const char*>(data.data()), got);
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    }
    return std::nullopt;
}

}  // namespace tidewire::com
