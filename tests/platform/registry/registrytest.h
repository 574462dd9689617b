// Helpers shared by the registry tests: a fresh prefix per test, byte strings, and short forms of
// the registry calls that return what the tests compare.
#pragma once

#include "platform/registry/regkey.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tidewire::test {

// Sets an environment variable for the object's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

inline std::string bytes(const char* data, std::size_t size) { return std::string(data, size); }

inline LONG setValue(HKEY key, const char* name, DWORD type, const std::string& data)
{
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
}

struct ReadValue {
    LONG rc = ERROR_SUCCESS;
    DWORD type = 0;
    std::string data;
};

// Reads a value with a buffer of exactly the size the registry reports.
inline ReadValue readValue(HKEY key, const char* name)
{
    ReadValue result;
    DWORD size = 0;
    result.rc = RegQueryValueExA(key, name, nullptr, &result.type, nullptr, &size);
    if (result.rc != ERROR_SUCCESS)
        return result;
    std::vector<BYTE> buffer(size + 1);
    result.rc = RegQueryValueExA(key, name, nullptr, &result.type, buffer.data(), &size);
    result.data.assign(reinterpret_cast<const char*>(buffer.data()), size);
    return result;
}

inline std::vector<std::string> subKeyNames(HKEY key)
{
    std::vector<std::string> names;
    char name[256];
    for (DWORD index = 0;; ++index) {
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            return names;
        names.emplace_back(name, size);
    }
}

inline std::vector<std::string> valueNames(HKEY key)
{
    std::vector<std::string> names;
    char name[256];
    for (DWORD index = 0;; ++index) {
        DWORD size = sizeof name;
        if (RegEnumValueA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            return names;
        names.emplace_back(name, size);
    }
}

// A fresh prefix, and HKEY_LOCAL_MACHINE\Software\Test created in it as `key`.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, "Software\\Test", "Test Class"), ERROR_SUCCESS);
    }

    TempPrefix prefix;
    RegKey key;
};

}  // namespace tidewire::test
