// RegKey: an open registry key that closes itself. Moves, never copies; a root key or an empty
// RegKey is never closed.
#pragma once

#include "platform/registry/registry.h"

#include <utility>

namespace tidewire {

class RegKey {
public:
    RegKey() = default;
    explicit RegKey(HKEY key) : m_key(key) {}
    ~RegKey() { reset(); }
    RegKey(RegKey&& other) noexcept : m_key(std::exchange(other.m_key, nullptr)) {}
    RegKey& operator=(RegKey&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_key, nullptr));
        return *this;
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    HKEY get() const { return m_key; }
    explicit operator bool() const { return m_key != nullptr; }

    // Gives up the key without closing it.
    HKEY release() { return std::exchange(m_key, nullptr); }

    // Closes the key held (if any) and holds `key` instead.
    void reset(HKEY key = nullptr)
    {
        if (m_key)
            RegCloseKey(m_key);
        m_key = key;
    }

    LONG open(HKEY parent, LPCSTR subKey, REGSAM access = KEY_ALL_ACCESS)
    {
        HKEY key = nullptr;
        const LONG rc = RegOpenKeyExA(parent, subKey, 0, access, &key);
        reset(rc == ERROR_SUCCESS ? key : nullptr);
        return rc;
    }

    // Opens the key, creating it and every missing key on the way with class `keyClass`.
    LONG create(HKEY parent, LPCSTR subKey, LPCSTR keyClass = "",
                LPDWORD disposition = nullptr, REGSAM access = KEY_ALL_ACCESS)
    {
        HKEY key = nullptr;
        const LONG rc = RegCreateKeyExA(parent, subKey, 0, const_cast<LPSTR>(keyClass),
                                        REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                                        disposition);
        reset(rc == ERROR_SUCCESS ? key : nullptr);
        return rc;
    }

private:
    HKEY m_key = nullptr;
};

}  // namespace tidewire
