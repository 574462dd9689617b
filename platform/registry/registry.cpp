// The registry functions: handles, argument rules and results in the platform's shape, over the
// hive. Each handle owns its own connection to the hive, so handles may live on any thread.
#include "platform/registry/registry.h"

#include "platform/registry/errortext.h"
#include "platform/registry/hive.h"
#include "platform/registry/names.h"

#include <cstring>
#include <new>
#include <vector>

using namespace tidewire::registry;

struct TidewireRegKey {
    std::unique_ptr<Hive> hive;
    KeyId id = 0;
};

namespace {

constexpr std::uintptr_t firstRoot = 0x80000000u;
constexpr std::uintptr_t lastRoot = 0x80000003u;
constexpr std::uintptr_t lastPredefined = 0x800000FFu;

bool isRoot(HKEY key)
{
    const auto value = reinterpret_cast<std::uintptr_t>(key);
    return value >= firstRoot && value <= lastRoot;
}

// The hive a call works in, and the key it starts from. A root key has no connection of its
// own, so a call on a root opens one for the call's length.
struct Target {
    std::unique_ptr<Hive> owned;
    Hive* hive = nullptr;
    KeyId id = 0;
};

Target resolve(HKEY key)
{
    const auto value = reinterpret_cast<std::uintptr_t>(key);
    if (isRoot(key)) {
        Target target{Hive::open()};
        target.hive = target.owned.get();
        target.id = static_cast<KeyId>(value - firstRoot + 1);
        return target;
    }
    if (!key || (value >= firstRoot && value <= lastPredefined))
        throw HiveError(ERROR_INVALID_HANDLE, errorText(ERROR_INVALID_HANDLE));
    return Target{nullptr, key->hive.get(), key->id};
}

void requireLiveKey(Hive& hive, KeyId key)
{
    if (!hive.keyExists(key))
        throw HiveError(ERROR_KEY_DELETED, errorText(ERROR_KEY_DELETED));
}

// Follows names down from `from`; nothing when one of them is missing.
std::optional<KeyId> walk(Hive& hive, KeyId from, const std::vector<std::string>& names)
{
    KeyId key = from;
    for (const std::string& name : names) {
        const std::optional<KeyId> child = hive.findChild(key, name);
        if (!child)
            return std::nullopt;
        key = *child;
    }
    return key;
}

// The preamble of every call on a key: the key's hive and id, a transaction of the call's kind,
// and the check that the key still exists (another handle may have deleted it).
class KeyCall {
public:
    KeyCall(HKEY key, Transaction::Kind kind)
        : m_target(resolve(key)), m_transaction(m_target.hive->connection(), kind)
    {
        requireLiveKey(*m_target.hive, m_target.id);
    }

    Hive& hive() { return *m_target.hive; }
    KeyId id() const { return m_target.id; }
    // The key the names lead to below this one; nothing when one of them is missing.
    std::optional<KeyId> below(const std::vector<std::string>& names)
    {
        return walk(hive(), id(), names);
    }
    void commit() { m_transaction.commit(); }
    // A new handle on `key`, after commit().
    HKEY newHandle(KeyId key);

private:
    Target m_target;
    Transaction m_transaction;
};

std::vector<std::string> keyPath(const char* path)
{
    std::vector<std::string> names;
    if (const LONG rc = splitKeyPath(path, names); rc != ERROR_SUCCESS)
        throw HiveError(rc, errorText(rc));
    return names;
}

std::string_view valueName(const char* name)
{
    return name ? std::string_view(name) : std::string_view();
}

bool isRootId(KeyId key)
{
    return key >= 1 && key <= static_cast<KeyId>(lastRoot - firstRoot + 1);
}

// A new handle with a connection of its own (the call's, when it opened one for a root key).
HKEY KeyCall::newHandle(KeyId key)
{
    auto handle = std::make_unique<TidewireRegKey>();
    handle->hive = m_target.owned ? std::move(m_target.owned) : m_target.hive->reopen();
    handle->id = key;
    return handle.release();
}

// A classes key the user's hive lacks, opened from the machine's classes an installed package
// ships (the user's own registration of a class wins): a handle on that hive, or null.
HKEY openSystemClass(const std::vector<std::string>& names)
{
    std::unique_ptr<Hive> system = Hive::openSystemClasses();
    if (!system)
        return nullptr;
    Transaction transaction(system->connection(), Transaction::Kind::Read);
    const std::optional<KeyId> found = walk(*system, static_cast<KeyId>(1), names);
    transaction.commit();
    if (!found)
        return nullptr;
    auto handle = std::make_unique<TidewireRegKey>();
    handle->hive = std::move(system);
    handle->id = *found;
    return handle.release();
}

// Copies a name or class with its NUL when *size (in characters, NUL included) has room;
// otherwise *size receives the length needed without the NUL. Returns whether it fitted.
bool fits(const std::string& text, LPDWORD size)
{
    if (*size <= text.size()) {
        *size = static_cast<DWORD>(text.size());
        return false;
    }
    return true;
}

void copyText(const std::string& text, LPSTR buffer, LPDWORD size)
{
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    *size = static_cast<DWORD>(text.size());
}

void writeFileTime(void* destination, std::int64_t fileTime)
{
    if (!destination)
        return;
    const DWORD parts[2] = {static_cast<DWORD>(fileTime & 0xffffffff),
                            static_cast<DWORD>(static_cast<std::uint64_t>(fileTime) >> 32)};
    std::memcpy(destination, parts, sizeof parts);
}

// Runs a call's body; a HiveError or an allocation failure becomes its code, and every failure
// leaves its text for tidewireRegLastErrorText.
template <class Body>
LONG guarded(Body&& body) noexcept
{
    try {
        const LONG rc = body();
        if (rc != ERROR_SUCCESS)
            setLastErrorText(errorText(rc));
        return rc;
    } catch (const HiveError& error) {
        setLastErrorText(error.what());
        return error.code();
    } catch (const std::bad_alloc&) {
        setLastErrorText(errorText(ERROR_NOT_ENOUGH_MEMORY));
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        setLastErrorText(errorText(ERROR_REGISTRY_IO_FAILED));
        return ERROR_REGISTRY_IO_FAILED;
    }
}

}  // namespace

extern "C" {

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    return guarded([&]() -> LONG {
        if (!result)
            return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        const std::vector<std::string> names = keyPath(subKey);
        KeyCall call(key, Transaction::Kind::Read);
        const std::optional<KeyId> found = call.below(names);
        call.commit();
        if (!found && key == HKEY_CLASSES_ROOT)
            *result = openSystemClass(names);
        else if (found)
            *result = call.newHandle(*found);
        return *result ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        return ERROR_SUCCESS;
    });
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR keyClass, DWORD, REGSAM,
                     SECURITY_ATTRIBUTES*, PHKEY result, LPDWORD disposition)
{
    return guarded([&]() -> LONG {
        if (!result)
            return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        const std::vector<std::string> names = keyPath(subKey);
        const std::string_view classText = valueName(keyClass);
        KeyCall call(key, Transaction::Kind::Write);
        KeyId current = call.id();
        bool created = false;
        for (const std::string& name : names) {
            const std::optional<KeyId> child = call.hive().findChild(current, name);
            created = !child;
            current = child ? *child : call.hive().createChild(current, name, classText);
        }
        call.commit();
        if (disposition)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = call.newHandle(current);
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY key)
{
    if (isRoot(key))
        return ERROR_SUCCESS;
    const auto value = reinterpret_cast<std::uintptr_t>(key);
    if (!key || (value >= firstRoot && value <= lastPredefined))
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize)
{
    return guarded([&]() -> LONG {
        if (data && !dataSize)
            return ERROR_INVALID_PARAMETER;
        KeyCall call(key, Transaction::Kind::Read);
        const std::optional<ValueRecord> value = call.hive().value(call.id(), valueName(name));
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        if (type)
            *type = value->type;
        if (!dataSize)
            return ERROR_SUCCESS;
        const DWORD capacity = *dataSize;
        *dataSize = static_cast<DWORD>(value->data.size());
        if (!data)
            return ERROR_SUCCESS;
        if (capacity < value->data.size())
            return ERROR_MORE_DATA;
        std::memcpy(data, value->data.data(), value->data.size());
        return ERROR_SUCCESS;
    });
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    return guarded([&]() -> LONG {
        if (!data && dataSize > 0)
            return ERROR_INVALID_PARAMETER;
        const std::string_view bytes(reinterpret_cast<const char*>(data), data ? dataSize : 0);
        KeyCall call(key, Transaction::Kind::Write);
        call.hive().setValue(call.id(), valueName(name), type, bytes);
        call.commit();
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueA(HKEY key, LPCSTR name)
{
    return guarded([&]() -> LONG {
        KeyCall call(key, Transaction::Kind::Write);
        if (!call.hive().deleteValue(call.id(), valueName(name)))
            return ERROR_FILE_NOT_FOUND;
        call.commit();
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    return guarded([&]() -> LONG {
        if (!subKey)
            return ERROR_INVALID_PARAMETER;
        const std::vector<std::string> names = keyPath(subKey);
        KeyCall call(key, Transaction::Kind::Write);
        const std::optional<KeyId> found = call.below(names);
        if (!found)
            return ERROR_FILE_NOT_FOUND;
        if (isRootId(*found) || call.hive().hasChildren(*found))
            return ERROR_ACCESS_DENIED;
        call.hive().deleteTree(*found, false);
        call.commit();
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteTreeA(HKEY key, LPCSTR subKey)
{
    return guarded([&]() -> LONG {
        const std::vector<std::string> names = keyPath(subKey);
        KeyCall call(key, Transaction::Kind::Write);
        const std::optional<KeyId> found = call.below(names);
        if (!found)
            return ERROR_FILE_NOT_FOUND;
        const bool keepKey = names.empty();
        if (!keepKey && isRootId(*found))
            return ERROR_ACCESS_DENIED;
        call.hive().deleteTree(*found, keepKey);
        call.commit();
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD,
                   LPSTR keyClass, LPDWORD classSize, void* lastWriteTime)
{
    return guarded([&]() -> LONG {
        if (!name || !nameSize || (keyClass && !classSize))
            return ERROR_INVALID_PARAMETER;
        KeyCall call(key, Transaction::Kind::Read);
        const std::optional<KeyRecord> child = call.hive().childAt(call.id(), index);
        if (!child)
            return ERROR_NO_MORE_ITEMS;
        const bool nameFits = fits(child->name, nameSize);
        const bool classFits = !keyClass || fits(child->keyClass, classSize);
        if (!nameFits || !classFits)
            return ERROR_MORE_DATA;
        copyText(child->name, name, nameSize);
        if (keyClass)
            copyText(child->keyClass, keyClass, classSize);
        writeFileTime(lastWriteTime, child->written);
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize)
{
    return guarded([&]() -> LONG {
        if (!name || !nameSize || (data && !dataSize))
            return ERROR_INVALID_PARAMETER;
        KeyCall call(key, Transaction::Kind::Read);
        const std::optional<ValueRecord> value = call.hive().valueAt(call.id(), index);
        if (!value)
            return ERROR_NO_MORE_ITEMS;
        if (type)
            *type = value->type;
        const bool nameFits = fits(value->name, nameSize);
        const DWORD capacity = dataSize ? *dataSize : 0;
        if (dataSize)
            *dataSize = static_cast<DWORD>(value->data.size());
        if (!nameFits || (data && capacity < value->data.size()))
            return ERROR_MORE_DATA;
        copyText(value->name, name, nameSize);
        if (data)
            std::memcpy(data, value->data.data(), value->data.size());
        return ERROR_SUCCESS;
    });
}

LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                      LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                      LPDWORD securityDescriptorSize, void* lastWriteTime)
{
    return guarded([&]() -> LONG {
        if (keyClass && !classSize)
            return ERROR_INVALID_PARAMETER;
        KeyCall call(key, Transaction::Kind::Read);
        const KeyInfo info = call.hive().info(call.id());
        if (keyClass && !fits(info.key.keyClass, classSize))
            return ERROR_MORE_DATA;
        if (keyClass)
            copyText(info.key.keyClass, keyClass, classSize);
        else if (classSize)
            *classSize = static_cast<DWORD>(info.key.keyClass.size());
        for (auto [out, number] : {std::pair{subKeys, info.subKeys},
                                   {maxSubKeyLength, info.maxSubKeyLength},
                                   {maxClassLength, info.maxClassLength},
                                   {values, info.values},
                                   {maxValueNameLength, info.maxValueNameLength},
                                   {maxValueLength, info.maxValueLength},
                                   {securityDescriptorSize, DWORD{0}}})
            if (out)
                *out = number;
        writeFileTime(lastWriteTime, info.key.written);
        return ERROR_SUCCESS;
    });
}

const char* tidewireRegErrorText(LONG code)
{
    return knownErrorText(code);
}

const char* tidewireRegLastErrorText(void)
{
    return lastErrorText();
}

}  // extern "C"
