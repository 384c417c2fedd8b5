/*
 * Wraps one SQLite connection, its prepared statements and its transactions in objects that
 * release them on destruction, and turns SQLite error codes into DatabaseError. A caller takes the
 * Database lock, prepares a Statement, binds values from index 1, steps it and reads columns from
 * index 0 while a row is available. A Transaction spans several such statements and undoes them
 * unless it is committed.
 */
#include "common/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

namespace Expo::Services {
namespace {

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw DatabaseError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

}  // namespace

// The length is passed explicitly, so the SQL need not end in a null character. If preparing
// fails, m_stmt stays null and nothing has to be finalized, which matters because the destructor
// does not run after a throwing constructor.
Statement::Statement(sqlite3* db, std::string_view sql) : m_db(db), m_stmt(nullptr) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
        Fail(db, "prepare");
    }
}

Statement::~Statement() {
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
    }
}

// The source gives up its handle, so its destructor skips finalizing and the statement is released
// once.
Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)) {}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK) {
        Fail(m_db, "bind");
    }
    return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
    if (sqlite3_bind_text64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK) {
        Fail(m_db, "bind");
    }
    return *this;
}

Statement& Statement::Bind(int index, BlobView value) {
    if (sqlite3_bind_blob64(m_stmt, index, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT) !=
        SQLITE_OK) {
        Fail(m_db, "bind");
    }
    return *this;
}

Statement& Statement::Bind(int index, std::nullptr_t) {
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK) {
        Fail(m_db, "bind");
    }
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    Fail(m_db, "step");
}

void Statement::Run() {
    while (Step()) {
    }
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(m_stmt, column);
    if (!text) {
        return {};
    }
    // The size is read after sqlite3_column_text because that call may convert the value and
    // change its length. Using the size also keeps text with embedded null characters whole.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

std::string Statement::Blob(int column) const {
    const void* data = sqlite3_column_blob(m_stmt, column);
    int size = sqlite3_column_bytes(m_stmt, column);
    if (!data || size <= 0) {
        return {};
    }
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Database::Database(const std::string& path) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. Its message must be
        // copied before the close that frees it.
        std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError("cannot open database " + path + ": " + message);
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    auto lock = Lock();
    // SQLite keeps this setting per connection, so it is applied at each open.
    ExecuteScript("PRAGMA foreign_keys = ON;");
    if (path != ":memory:") {
        ExecuteScript("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
    }
}

Database::~Database() {
    sqlite3_close(m_db);
}

Statement Database::Prepare(std::string_view sql) {
    return Statement(m_db, sql);
}

void Database::ExecuteScript(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DatabaseError("exec: " + message);
    }
}

// The value belongs to the connection, so the caller must hold Lock() from the insert until this
// read, or another thread's insert could replace it.
std::int64_t Database::LastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

int Database::Changes() const {
    return sqlite3_changes(m_db);
}

bool Database::InTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

// IMMEDIATE takes the write lock up front, so what is read inside the transaction cannot be
// changed by another connection before the writes follow.
Transaction::Transaction(Database& db) : m_db(db), m_nested(db.InTransaction()) {
    if (!m_nested) {
        m_db.ExecuteScript("BEGIN IMMEDIATE;");
    }
}

Transaction::~Transaction() {
    if (!m_done && !m_nested) {
        try {
            m_db.ExecuteScript("ROLLBACK;");
        } catch (const DatabaseError&) {
            // Nothing more can be done here; the connection reports the error on its next use.
        }
    }
}

// m_done is set after COMMIT succeeds; if COMMIT throws, the destructor still tries to roll back.
// When nested, nothing is written here and the outer transaction decides.
void Transaction::Commit() {
    if (!m_nested) {
        m_db.ExecuteScript("COMMIT;");
    }
    m_done = true;
}

}  // namespace Expo::Services
