// SQLite connection, statement and transaction wrappers; SQLite codes become registry codes here.
#include "platform/registry/sqlite.h"

#include "platform/registry/registry.h"

#include <sqlite3.h>

namespace tidewire::registry {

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
    // SQLite reads a name that starts with "file:" as a URI with options; a relative prefix
    // could start so, and "./" keeps it a plain file name.
    open(path.empty() || path[0] == '/' ? path : "./" + path,
         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX);
    sqlite3_busy_timeout(m_db, busyMs);
}

Connection::Connection(const std::string& path, Immutable) : m_path(path), m_immutable(true)
{
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            uri += {'%', hex[byte >> 4], hex[byte & 15]};
        } else {
            uri += c;
        }
    }
    open(uri + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX);
}

void Connection::open(const std::string& fileName, int flags)
{
    const int rc = sqlite3_open_v2(fileName.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // Take the message before closing: the handle (if any) owns it.
        const std::string text = m_path + ": " + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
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
