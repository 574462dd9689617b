// SQLite connection, statement and transaction wrappers; SQLite codes become registry codes here.
#include "platform/registry/sqlite.h"

#include "platform/registry/registry.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace tidewire::registry {

namespace {

// SQLite reads a name that starts with "file:" as a URI with options; a relative prefix
// could start so, and "./" keeps it a plain file name.
std::string plainFileName(const std::string& path)
{
    return path.empty() || path[0] == '/' ? path : "./" + path;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool onReadOnlyFileSystem(const std::string& path)
{
    struct statvfs fs {};
    return ::statvfs(folderOf(path).c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

bool hasPendingLog(const std::string& path)
{
    struct stat st {};
    return ::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0;
}

// The file's URI, its special characters escaped.
std::string fileUri(const std::string& path)
{
    std::string uri = "file:";
    for (const char c : plainFileName(path)) {
        if (c == '%' || c == '?' || c == '#') {
            static const char digits[] = "0123456789abcdef";
            uri += '%';
            uri += digits[static_cast<unsigned char>(c) >> 4];
            uri += digits[c & 0xf];
        } else {
            uri += c;
        }
    }
    return uri;
}

// The URI of a read-only open. On a read-only file system nothing can change the file, and
// SQLite could not make the shared-memory file a WAL read needs: the file is immutable there,
// unless a write-ahead log left by a crash still holds changes it would then miss.
std::string readOnlyUri(const std::string& path)
{
    std::string uri = fileUri(path) + "?mode=ro";
    if (onReadOnlyFileSystem(path) && !hasPendingLog(path))
        uri += "&immutable=1";
    return uri;
}

// Whether an open that failed with rc may still read the file: it exists as a regular file, and
// the failure was about writing or opening it.
bool mayReadInstead(int rc, const std::string& path)
{
    const int primary = rc & 0xff;
    struct stat st {};
    return (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_READONLY)
        && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

LONG registryCodeFor(int sqliteCode)
{
    switch (sqliteCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_BUSY;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_SCHEMA:
        return ERROR_BADDB;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_CANTOPEN;
    case SQLITE_READONLY:
        return ERROR_CANTWRITE;
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

Connection::Connection(const std::string& path, int busyMs) : m_path(path)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    int rc = sqlite3_open_v2(plainFileName(path).c_str(), &m_db, flags, nullptr);
    // Take the message before closing: the handle (if any) owns it.
    std::string text =
        rc == SQLITE_OK ? std::string() : path + ": " + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
    // SQLite itself falls back to reading a file it cannot write; such a connection is opened
    // again below as a declared read-only one, which also reads a WAL hive there.
    if (rc == SQLITE_OK && sqlite3_db_readonly(m_db, "main") == 1) {
        rc = SQLITE_READONLY;
        text = path + ": " + sqlite3_errstr(rc);
    }
    if (rc != SQLITE_OK && mayReadInstead(rc, path)) {
        sqlite3_close(m_db);
        m_db = nullptr;
        rc = sqlite3_open_v2(readOnlyUri(path).c_str(), &m_db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
        m_readOnly = rc == SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw HiveError(registryCodeFor(rc), text);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyMs);
}

Connection::Connection(const std::string& path, Immutable) : m_path(path), m_readOnly(true), m_immutable(true)
{
    const int rc = sqlite3_open_v2((fileUri(path) + "?mode=ro&immutable=1").c_str(), &m_db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string text = path + ": " + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw HiveError(registryCodeFor(rc), text);
    }
    sqlite3_extended_result_codes(m_db, 1);
}

Connection::~Connection()
{
    sqlite3_close(m_db);
}

void Connection::exec(const char* sql)
{
    if (const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        fail(rc);
}

std::int64_t Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Connection::changes() const
{
    return sqlite3_changes(m_db);
}

void Connection::fail(int rc) const
{
    throw HiveError(registryCodeFor(rc), m_path + ": " + sqlite3_errmsg(m_db));
}

Statement::Statement(Connection& connection, const char* sql) : m_connection(connection)
{
    if (const int rc = sqlite3_prepare_v2(connection.handle(), sql, -1, &m_statement, nullptr);
        rc != SQLITE_OK)
        connection.fail(rc);
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

Statement& Statement::bind(int index, std::int64_t value)
{
    if (const int rc = sqlite3_bind_int64(m_statement, index, value); rc != SQLITE_OK)
        m_connection.fail(rc);
    return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes)
{
    // A null pointer would bind SQL NULL; an empty value must stay an empty blob.
    const int rc = bytes.empty()
        ? sqlite3_bind_zeroblob(m_statement, index, 0)
        : sqlite3_bind_blob64(m_statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        m_connection.fail(rc);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_connection.fail(rc);
}

void Statement::run()
{
    while (step()) {
    }
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::string Statement::blob(int column) const
{
    const void* bytes = sqlite3_column_blob(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return bytes ? std::string(static_cast<const char*>(bytes), size) : std::string();
}

Transaction::Transaction(Connection& connection, Kind kind) : m_connection(connection)
{
    if (kind == Kind::Write && connection.readOnly())
        throw HiveError(ERROR_ACCESS_DENIED, connection.path() + ": the hive is read-only");
    connection.exec(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
}

Transaction::~Transaction()
{
    if (m_open)
        sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    m_connection.exec("COMMIT");
    m_open = false;
}

}  // namespace tidewire::registry
