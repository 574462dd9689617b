// The hive file and its schema, and the queries over the key tree. All SQL is fixed text with
// bound parameters; names never become part of a statement.
#include "platform/registry/hive.h"

#include "platform/base/prefix.h"
#include "platform/registry/names.h"
#include "platform/registry/registry.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace tidewire::registry {

namespace {

constexpr int schemaVersion = 1;

// The four roots get the ids 1..4 in the order of their handle values 0x80000000..0x80000003.
constexpr const char* schemaSql = R"sql(
CREATE TABLE keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER,
    name BLOB NOT NULL,
    fold BLOB NOT NULL,
    class BLOB NOT NULL,
    written INTEGER NOT NULL,
    UNIQUE(parent, fold));
CREATE TABLE vals(
    key INTEGER NOT NULL,
    name BLOB NOT NULL,
    fold BLOB NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY(key, fold)) WITHOUT ROWID;
INSERT INTO keys(id, parent, name, fold, class, written) VALUES
    (1, NULL, CAST('HKEY_CLASSES_ROOT' AS BLOB), CAST('HKEY_CLASSES_ROOT' AS BLOB), X'', 0),
    (2, NULL, CAST('HKEY_CURRENT_USER' AS BLOB), CAST('HKEY_CURRENT_USER' AS BLOB), X'', 0),
    (3, NULL, CAST('HKEY_LOCAL_MACHINE' AS BLOB), CAST('HKEY_LOCAL_MACHINE' AS BLOB), X'', 0),
    (4, NULL, CAST('HKEY_USERS' AS BLOB), CAST('HKEY_USERS' AS BLOB), X'', 0);
PRAGMA user_version = 1;
)sql";

// Every subkey of ?1, ?1 included.
constexpr const char* subtreeSql =
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
    "SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) ";

std::int64_t fileTimeNow()
{
    using namespace std::chrono;
    constexpr std::int64_t unixEpochAsFileTime = 116444736000000000;
    const auto since1970 = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return unixEpochAsFileTime + since1970.count() * 10;
}

DWORD clampedSize(std::int64_t size)
{
    return size < 0 ? 0 : static_cast<DWORD>(size);
}

// The machine's classes: beside the program in a build folder (the build makes them there), else
// where an installed package ships them; "" when there are none. Tests that register into a
// fresh prefix of their own hide the build's (TIDEWIRE_TEST_NO_BUILD_CLASSES), so they see only
// what they registered.
std::string systemClassesFile()
{
    struct stat st {};
    const std::string program = executableFile();
    const char* hideBuild = std::getenv("TIDEWIRE_TEST_NO_BUILD_CLASSES");
    if (program.find('/') != std::string::npos && !(hideBuild && *hideBuild)) {
        const std::string beside = folderOf(program) + "/classes.db";
        if (stat(beside.c_str(), &st) == 0)
            return beside;
    }
    const std::string folder = installedDataFolder();
    const std::string shipped = folder + "/classes.db";
    return !folder.empty() && stat(shipped.c_str(), &st) == 0 ? shipped : std::string();
}

}  // namespace

int busyTimeoutMs()
{
    if (const char* text = std::getenv("TIDEWIRE_REG_BUSY_MS"); text && *text) {
        char* end = nullptr;
        const long ms = std::strtol(text, &end, 10);
        if (*end == '\0' && ms >= 0 && ms <= 600000)
            return static_cast<int>(ms);
    }
    return 5000;
}

std::unique_ptr<Hive> Hive::open()
{
    const std::string prefix = prefixPath();
    if (!makeFolders(prefix))
        throw HiveError(ERROR_CANTOPEN, prefix + ": " + std::strerror(errno));
    return openFile(prefix + "/registry.db");
}

std::unique_ptr<Hive> Hive::openFile(const std::string& path)
{
    std::unique_ptr<Hive> hive(new Hive(path));
    hive->ensureSchema();
    return hive;
}

Hive::Hive(const std::string& path) : m_connection(path, busyTimeoutMs()) {}

Hive::Hive(const std::string& path, Connection::Immutable) : m_connection(path, Connection::Immutable{}) {}

std::unique_ptr<Hive> Hive::openSystemClasses()
{
    const std::string path = systemClassesFile();
    return path.empty() ? nullptr : openImmutable(path);
}

std::unique_ptr<Hive> Hive::openImmutable(const std::string& path)
{
    std::unique_ptr<Hive> hive(new Hive(path, Connection::Immutable{}));
    hive->ensureSchema();
    return hive;
}

std::unique_ptr<Hive> Hive::reopen() const
{
    return m_connection.immutable() ? openImmutable(m_connection.path()) : openFile(m_connection.path());
}

Hive::State Hive::state()
{
    Statement version(m_connection, "PRAGMA user_version");
    if (version.step() && version.integer(0) >= schemaVersion)
        return State::Hive;
    Statement tables(m_connection, "SELECT count(*) FROM sqlite_master");
    return tables.step() && tables.integer(0) > 0 ? State::Foreign : State::Empty;
}

void Hive::ensureSchema()
{
    // Reading the state reads the file's header first: a file that is not a database fails
    // here, and a database of something else is refused, before anything is written to either.
    Transaction look(m_connection, Transaction::Kind::Read);
    const State found = state();
    look.commit();
    refuseForeign(found);
    if (m_connection.readOnly()) {
        if (found != State::Hive)
            throw HiveError(ERROR_ACCESS_DENIED, m_connection.path() + ": read-only, and no registry hive yet");
        return;
    }
    enableWal();
    if (found == State::Hive)
        return;
    Transaction make(m_connection, Transaction::Kind::Write);
    const State now = state();  // another process may have made it while we waited
    refuseForeign(now);
    if (now == State::Empty)
        m_connection.exec(schemaSql);
    make.commit();
}

void Hive::refuseForeign(State state) const
{
    if (state == State::Foreign)
        throw HiveError(ERROR_BADDB, m_connection.path() + ": a database, but not a registry hive");
}

void Hive::enableWal()
{
    // Switching a new file to WAL needs an exclusive lock that SQLite does not wait for; when
    // two processes make the hive at once, the later one retries within the busy time-out.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs());
    while (true) {
        try {
            m_connection.exec("PRAGMA journal_mode = WAL");
            return;
        } catch (const HiveError& error) {
            if (error.code() != ERROR_BUSY || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool Hive::keyExists(KeyId key)
{
    Statement query(m_connection, "SELECT 1 FROM keys WHERE id = ?1");
    return query.bind(1, key).step();
}

KeyRecord Hive::key(KeyId key)
{
    Statement query(m_connection, "SELECT name, class, written FROM keys WHERE id = ?1");
    if (!query.bind(1, key).step())
        throw HiveError(ERROR_KEY_DELETED, "the key has been deleted");
    return {query.blob(0), query.blob(1), query.integer(2)};
}

KeyInfo Hive::info(KeyId key)
{
    KeyInfo info{this->key(key)};
    Statement keys(m_connection,
                   "SELECT count(*), max(length(name)), max(length(class)) "
                   "FROM keys WHERE parent = ?1");
    if (keys.bind(1, key).step()) {
        info.subKeys = clampedSize(keys.integer(0));
        info.maxSubKeyLength = clampedSize(keys.integer(1));
        info.maxClassLength = clampedSize(keys.integer(2));
    }
    Statement values(m_connection,
                     "SELECT count(*), max(length(name)), max(length(data)) "
                     "FROM vals WHERE key = ?1");
    if (values.bind(1, key).step()) {
        info.values = clampedSize(values.integer(0));
        info.maxValueNameLength = clampedSize(values.integer(1));
        info.maxValueLength = clampedSize(values.integer(2));
    }
    return info;
}

std::optional<KeyId> Hive::findChild(KeyId parent, std::string_view name)
{
    Statement query(m_connection, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
    if (!query.bind(1, parent).bindBlob(2, foldName(name)).step())
        return std::nullopt;
    return query.integer(0);
}

KeyId Hive::createChild(KeyId parent, std::string_view name, std::string_view keyClass)
{
    Statement insert(m_connection,
                     "INSERT INTO keys(parent, name, fold, class, written) "
                     "VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, parent).bindBlob(2, name).bindBlob(3, foldName(name));
    insert.bindBlob(4, keyClass).bind(5, fileTimeNow()).run();
    touch(parent);
    return m_connection.lastInsertId();
}

bool Hive::hasChildren(KeyId key)
{
    Statement query(m_connection, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    return query.bind(1, key).step();
}

std::optional<KeyRecord> Hive::childAt(KeyId parent, DWORD index)
{
    Statement query(m_connection,
                    "SELECT name, class, written FROM keys WHERE parent = ?1 "
                    "ORDER BY fold LIMIT 1 OFFSET ?2");
    if (!query.bind(1, parent).bind(2, index).step())
        return std::nullopt;
    return KeyRecord{query.blob(0), query.blob(1), query.integer(2)};
}

void Hive::deleteTree(KeyId key, bool keepKey)
{
    Statement parent(m_connection, "SELECT parent FROM keys WHERE id = ?1");
    const bool hasParent = parent.bind(1, key).step() && !parent.isNull(0);
    const KeyId parentId = hasParent ? parent.integer(0) : 0;
    const std::string values = std::string(subtreeSql) + "DELETE FROM vals WHERE key IN tree";
    Statement(m_connection, values.c_str()).bind(1, key).run();
    const std::string keys = std::string(subtreeSql) +
                             "DELETE FROM keys WHERE id IN tree AND (?2 = 0 OR id <> ?1)";
    Statement(m_connection, keys.c_str()).bind(1, key).bind(2, keepKey ? 1 : 0).run();
    if (keepKey)
        touch(key);
    else if (hasParent)
        touch(parentId);
}

std::optional<ValueRecord> Hive::value(KeyId key, std::string_view name)
{
    Statement query(m_connection,
                    "SELECT name, type, data FROM vals WHERE key = ?1 AND fold = ?2");
    if (!query.bind(1, key).bindBlob(2, foldName(name)).step())
        return std::nullopt;
    return ValueRecord{query.blob(0), static_cast<DWORD>(query.integer(1)), query.blob(2)};
}

std::optional<ValueRecord> Hive::valueAt(KeyId key, DWORD index)
{
    Statement query(m_connection,
                    "SELECT name, type, data FROM vals WHERE key = ?1 "
                    "ORDER BY fold LIMIT 1 OFFSET ?2");
    if (!query.bind(1, key).bind(2, index).step())
        return std::nullopt;
    return ValueRecord{query.blob(0), static_cast<DWORD>(query.integer(1)), query.blob(2)};
}

void Hive::setValue(KeyId key, std::string_view name, DWORD type, std::string_view data)
{
    // An existing value keeps the case of its name, as a key does.
    Statement upsert(m_connection,
                     "INSERT INTO vals(key, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
                     "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, "
                     "data = excluded.data");
    upsert.bind(1, key).bindBlob(2, name).bindBlob(3, foldName(name));
    upsert.bind(4, type).bindBlob(5, data).run();
    touch(key);
}

bool Hive::deleteValue(KeyId key, std::string_view name)
{
    Statement remove(m_connection, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
    remove.bind(1, key).bindBlob(2, foldName(name)).run();
    const bool removed = m_connection.changes() > 0;
    if (removed)
        touch(key);
    return removed;
}

void Hive::touch(KeyId key)
{
    Statement(m_connection, "UPDATE keys SET written = ?2 WHERE id = ?1")
        .bind(1, key)
        .bind(2, fileTimeNow())
        .run();
}

}  // namespace tidewire::registry
