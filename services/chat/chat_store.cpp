/*
 * Runs the chat backend's SQL over a single SQLite connection. Open makes the connection and the
 * schema and hands them to a ChatStore, whose destructor closes them. Each query method prepares a
 * local Statement, binds, steps, and copies the columns out before the statement is finalised, so
 * no result points into SQLite's memory. Open reports failure through its error string, while the
 * query methods throw std::runtime_error. A window row has to exist before messages are added to
 * it, because foreign keys are enforced.
 */
#include "chat/chat_store.h"

#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace Expo::Services::Chat {

namespace {

const char* const kSchema = R"sql(
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS participants (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL UNIQUE
);
CREATE TABLE IF NOT EXISTS chat_windows (
    id TEXT PRIMARY KEY,
    first_user INTEGER NOT NULL,
    second_user INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    UNIQUE (first_user, second_user)
);
CREATE TABLE IF NOT EXISTS messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    window_id TEXT NOT NULL REFERENCES chat_windows(id),
    sender INTEGER NOT NULL,
    type TEXT NOT NULL,
    message TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS messages_by_window ON messages (window_id, id);
)sql";

// One prepared statement, finalised on every path.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        // A throw here skips the destructor, but nothing leaks: SQLite leaves the statement null
        // when preparing fails.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("chat store: prepare failed: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    Statement& Bind(int index, const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's string may die
        // before Step.
        Check(
            sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
        return *this;
    }

    // True means a row is ready to read, false that the statement has finished. An INSERT does its
    // work in the first call and returns false; a broken constraint, such as an unknown window_id,
    // throws.
    bool Step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        throw std::runtime_error(std::string("chat store: ") + sqlite3_errmsg(m_db));
    }

    // Columns count from 0, whereas Bind indexes count from 1.
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string Text(int column) const {
        // The text must be fetched before its byte count, so that the count is for the UTF-8 form.
        // SQL NULL becomes an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : "";
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) {
            throw std::runtime_error(std::string("chat store: bind failed: ") + sqlite3_errmsg(m_db));
        }
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Window ids are unguessable; membership is still checked on every use.
std::string NewWindowId() {
    // 16 random bytes become 32 hex digits, high half first: 0xa7 gives 10 and 7, so "a7".
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        throw std::runtime_error("chat store: no random bytes for a window id");
    }
    static const char* const kHex = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += kHex[b >> 4];
        id += kHex[b & 0x0f];
    }
    return id;
}

}  // namespace

std::unique_ptr<ChatStore> ChatStore::Open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    // SQLite would take an empty name as a temporary on-disk database, hence the explicit
    // in-memory name.
    const std::string name = path.empty() ? ":memory:" : path;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open the chat database: " + std::string(db ? sqlite3_errmsg(db) : "out of memory");
        // A failed open can still return a handle, which carries the error text. It is closed only
        // after that text is copied; closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, 2000);
    char* message = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = "cannot prepare the chat database: " + std::string(message ? message : "unknown error");
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<ChatStore>(new ChatStore(db));
}

ChatStore::ChatStore(sqlite3* db) : m_db(db) {}

ChatStore::~ChatStore() {
    // sqlite3_close refuses while statements are unfinalised; every Statement is local to a
    // method, so none is left by now.
    sqlite3_close(m_db);
}

std::int64_t ChatStore::ParticipantId(std::int64_t userId) {
    // For a known user the UNIQUE column turns the insert into a no-op, so the id is read back by
    // a SELECT that works in both cases.
    Statement insert(m_db, "INSERT OR IGNORE INTO participants (user_id) VALUES (?1)");
    insert.Bind(1, userId).Step();
    Statement select(m_db, "SELECT id FROM participants WHERE user_id = ?1");
    select.Bind(1, userId);
    if (!select.Step()) {
        throw std::runtime_error("chat store: participant vanished");
    }
    return select.Int(0);
}

ChatWindow ChatStore::OpenWindow(std::int64_t userA, std::int64_t userB, bool& created) {
    ChatWindow window;
    // Sorting makes the pair independent of argument order: (9, 4) and (4, 9) both look up 4, 9.
    window.firstUser = std::min(userA, userB);
    window.secondUser = std::max(userA, userB);
    Statement find(m_db, "SELECT id FROM chat_windows WHERE first_user = ?1 AND second_user = ?2");
    find.Bind(1, window.firstUser).Bind(2, window.secondUser);
    if (find.Step()) {
        window.id = find.Text(0);
        created = false;
        return window;
    }
    window.id = NewWindowId();
    Statement insert(m_db,
                     "INSERT INTO chat_windows (id, first_user, second_user, created_at) "
                     "VALUES (?1, ?2, ?3, strftime('%s','now'))");
    insert.Bind(1, window.id).Bind(2, window.firstUser).Bind(3, window.secondUser).Step();
    created = true;
    return window;
}

std::optional<ChatWindow> ChatStore::FindWindow(const std::string& id) {
    Statement find(m_db, "SELECT id, first_user, second_user FROM chat_windows WHERE id = ?1");
    find.Bind(1, id);
    if (!find.Step()) {
        return std::nullopt;
    }
    return ChatWindow{find.Text(0), find.Int(1), find.Int(2)};
}

StoredMessage ChatStore::AddMessage(const std::string& windowId, std::int64_t sender, const std::string& type,
                                    const std::string& text, std::int64_t createdAtMs) {
    Statement insert(m_db,
                     "INSERT INTO messages (window_id, sender, type, message, created_at) "
                     "VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.Bind(1, windowId).Bind(2, sender).Bind(3, type).Bind(4, text).Bind(5, createdAtMs).Step();
    // The row id belongs to the connection's latest insert, so it must be read before anything
    // else is inserted.
    return StoredMessage{sqlite3_last_insert_rowid(m_db), windowId, sender, type, text, createdAtMs};
}

std::vector<StoredMessage> ChatStore::Messages(const std::string& windowId) {
    // Sorting by id gives insertion order even when caller-supplied times tie or run backwards. An
    // unknown window yields an empty list.
    Statement select(m_db,
                     "SELECT id, sender, type, message, created_at FROM messages "
                     "WHERE window_id = ?1 ORDER BY id");
    select.Bind(1, windowId);
    std::vector<StoredMessage> out;
    while (select.Step()) {
        out.push_back(
            {select.Int(0), windowId, select.Int(1), select.Text(2), select.Text(3), select.Int(4)});
    }
    return out;
}

std::int64_t ChatStore::CountMessagesFrom(const std::string& windowId, std::int64_t sender) {
    Statement count(m_db, "SELECT COUNT(*) FROM messages WHERE window_id = ?1 AND sender = ?2");
    count.Bind(1, windowId).Bind(2, sender);
    // COUNT(*) without grouping returns exactly one row, even for no matches, so the result of
    // Step needs no test.
    count.Step();
    return count.Int(0);
}

}  // namespace Expo::Services::Chat
