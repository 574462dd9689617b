// The hive: the registry.db file of the prefix, opened as one SQLite connection, and the key tree
// and values stored in it. Names are bytes (ISO-8859-1), matched through their folded form.
// Every operation but open() must run inside a Transaction of the hive's connection.
#pragma once

#include "platform/registry/sqlite.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tidewire::registry {

using KeyId = std::int64_t;

struct KeyRecord {
    std::string name;
    std::string keyClass;
    std::int64_t written = 0;  // last write time as a FILETIME (100 ns units since 1601)
};

struct ValueRecord {
    std::string name;
    DWORD type = 0;
    std::string data;
};

struct KeyInfo {
    KeyRecord key;
    DWORD subKeys = 0, maxSubKeyLength = 0, maxClassLength = 0;
    DWORD values = 0, maxValueNameLength = 0, maxValueLength = 0;
};

// Milliseconds a call waits for another process's lock: $TIDEWIRE_REG_BUSY_MS, default 5000.
int busyTimeoutMs();

class Hive {
public:
    // Opens $TIDEWIRE_PREFIX/registry.db, making the prefix folder and the hive when missing.
    // A file that is not a database is refused (ERROR_BADDB) and left untouched.
    static std::unique_ptr<Hive> open();
    // Opens the hive file at path (the file of an open handle, for a key opened below it).
    static std::unique_ptr<Hive> openFile(const std::string& path);
    // The machine's classes (classes.db beside a build folder's program, or in an installed
    // program's data folder), opened for reading only; nothing when there are none.
    // HKEY_CLASSES_ROOT falls back to it.
    static std::unique_ptr<Hive> openSystemClasses();
    // Another connection to the same file, opened the same way.
    std::unique_ptr<Hive> reopen() const;

    Connection& connection() { return m_connection; }

    bool keyExists(KeyId key);
    KeyRecord key(KeyId key);
    KeyInfo info(KeyId key);
    std::optional<KeyId> findChild(KeyId parent, std::string_view name);
    KeyId createChild(KeyId parent, std::string_view name, std::string_view keyClass);
    bool hasChildren(KeyId key);
    // Index in name order; nothing when past the end.
    std::optional<KeyRecord> childAt(KeyId parent, DWORD index);
    // Removes the key's subkeys and values; the key itself too unless keepKey.
    void deleteTree(KeyId key, bool keepKey);

    std::optional<ValueRecord> value(KeyId key, std::string_view name);
    std::optional<ValueRecord> valueAt(KeyId key, DWORD index);
    void setValue(KeyId key, std::string_view name, DWORD type, std::string_view data);
    bool deleteValue(KeyId key, std::string_view name);
    // Marks the key as written now.
    void touch(KeyId key);

private:
    explicit Hive(const std::string& path);
    Hive(const std::string& path, Connection::Immutable);
    static std::unique_ptr<Hive> openImmutable(const std::string& path);
    enum class State { Hive, Empty, Foreign };
    State state();
    void ensureSchema();
    void refuseForeign(State state) const;
    void enableWal();

    Connection m_connection;
};

}  // namespace tidewire::registry
