// A small SQLite wrapper for the stand-in peers: one connection guarded by a
// lock, statements with bound parameters only (no SQL is ever built from input).
#pragma once

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Expo::Services {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raw bytes bound as a BLOB rather than TEXT.
struct BlobView {
    std::string_view bytes;
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);  // Prepares; throws DatabaseError on bad SQL.
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    Statement& Bind(int index, std::int64_t value);  // Binds an integer at a 1-based index.
    Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    Statement& Bind(int index, std::string_view value);  // Binds text (copied).
    Statement& Bind(int index, const std::string& value) { return Bind(index, std::string_view(value)); }
    Statement& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
    Statement& Bind(int index, BlobView value);  // Binds a blob (copied).
    Statement& Bind(int index, std::nullptr_t);  // Binds NULL.

    template <typename... Args>
    Statement& BindAll(const Args&... args) {  // Binds every argument in order from index 1.
        int index = 1;
        (Bind(index++, args), ...);
        return *this;
    }

    bool Step();  // Advances; true while a row is available, false when done. Throws on error.
    void Run();   // Steps until done, for statements without rows.

    std::int64_t Int(int column) const;  // Column as integer (0 for NULL).
    std::string Text(int column) const;  // Column as text (empty for NULL).
    std::string Blob(int column) const;  // Column as raw bytes.
    bool IsNull(int column) const;       // Column holds NULL.

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

class Database {
public:
    explicit Database(const std::string& path);  // Opens or creates; ":memory:" for a private in-memory one.
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Every use holds this lock, so stores on several server threads share one connection.
    std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(m_mutex); }

    Statement Prepare(std::string_view sql);  // A statement on this connection; caller holds Lock().
    void ExecuteScript(const char* sql);      // Runs fixed schema SQL (never input); caller holds Lock().
    std::int64_t LastInsertId() const;        // Row id of the last insert on this connection.
    int Changes() const;                      // Rows changed by the last statement.
    bool InTransaction() const;               // A transaction is open on this connection.

private:
    sqlite3* m_db = nullptr;
    std::recursive_mutex m_mutex;
};

// BEGIN IMMEDIATE on creation; rolls back unless Commit() ran, so a failed
// request never leaves half its rows behind. Inside an open transaction it joins
// that one, which then decides for both.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();  // Makes every change since creation permanent.

private:
    Database& m_db;
    bool m_nested = false;
    bool m_done = false;
};

}  // namespace Expo::Services
