// Thin RAII wrappers over one SQLite connection: the connection, a prepared statement with bound
// parameters, and a transaction that rolls back unless committed. Failures throw HiveError.
#pragma once

#include "platform/base/wintypes.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tidewire::registry {

// A failure inside the hive: the registry error code it maps to and a text naming the cause.
class HiveError : public std::runtime_error {
public:
    HiveError(LONG code, const std::string& text) : std::runtime_error(text), m_code(code) {}
    LONG code() const { return m_code; }

private:
    LONG m_code;
};

// Maps an SQLite result code to the registry's error code.
LONG registryCodeFor(int sqliteCode);

class Connection {
public:
    // Opens (creating when missing) the database file at path, waiting up to busyMs for locks.
    // A file that exists but cannot be written (a read-only file system, no write permission)
    // is opened read-only instead: reads work, and write transactions fail ERROR_ACCESS_DENIED.
    Connection(const std::string& path, int busyMs);
    // Opens an existing file that nobody writes (a hive a package ships) for reading only: no
    // locks, no journal files beside it, whoever runs, so its folder is never written.
    struct Immutable {};
    Connection(const std::string& path, Immutable);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }
    const std::string& path() const { return m_path; }
    bool readOnly() const { return m_readOnly; }
    bool immutable() const { return m_immutable; }

    // Runs statements without parameters (schema, pragmas, transaction control).
    void exec(const char* sql);
    std::int64_t lastInsertId() const;
    // Rows changed by the last statement.
    int changes() const;
    // Throws a HiveError for result code rc, with the connection's message and the file name.
    [[noreturn]] void fail(int rc) const;

private:
    sqlite3* m_db = nullptr;
    std::string m_path;
    bool m_readOnly = false;
    bool m_immutable = false;
};

class Statement {
public:
    Statement(Connection& connection, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, as in the SQL text (?1, ?2...).
    Statement& bind(int index, std::int64_t value);
    Statement& bindBlob(int index, std::string_view bytes);

    // Advances to the next row; false when there is none (the statement is done).
    bool step();
    // Runs a statement that returns no rows.
    void run();

    std::int64_t integer(int column) const;
    bool isNull(int column) const;
    std::string blob(int column) const;

private:
    Connection& m_connection;
    sqlite3_stmt* m_statement = nullptr;
};

// BEGIN IMMEDIATE for a change (takes the write lock at once, so the busy time-out applies),
// BEGIN DEFERRED for a consistent read. Rolls back in the destructor unless commit() ran. A change
// on a read-only connection is refused with ERROR_ACCESS_DENIED before anything is begun.
class Transaction {
public:
    enum class Kind { Read, Write };
    Transaction(Connection& connection, Kind kind);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& m_connection;
    bool m_open = true;
};

}  // namespace tidewire::registry
