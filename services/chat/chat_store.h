// The chat backend's state in SQLite: participant records, chat windows (one
// per pair of users) and their messages. Every statement is prepared with
// bound parameters. Not thread-safe: the server uses it from one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace Expo::Services::Chat {

struct ChatWindow {
    std::string id;
    std::int64_t firstUser = 0;  // the smaller user id
    std::int64_t secondUser = 0;

    bool Has(std::int64_t userId) const { return userId == firstUser || userId == secondUser; }
    std::int64_t Other(std::int64_t userId) const { return userId == firstUser ? secondUser : firstUser; }
};

struct StoredMessage {
    std::int64_t id = 0;
    std::string windowId;
    std::int64_t sender = 0;
    std::string type;
    std::string text;
    std::int64_t createdAtMs = 0;  // milliseconds since the Unix epoch
};

class ChatStore {
public:
    // Opens (creating the schema if needed) the database at `path`; "" or ":memory:" keeps it in memory.
    // Empty with `error` set when it cannot be opened.
    static std::unique_ptr<ChatStore> Open(const std::string& path, std::string& error);
    ~ChatStore();
    ChatStore(const ChatStore&) = delete;
    ChatStore& operator=(const ChatStore&) = delete;

    // The participant record id of a user, made on first sight. Throws std::runtime_error on a database
    // fault.
    std::int64_t ParticipantId(std::int64_t userId);

    // The window of two distinct users, made when there is none; `created` tells which.
    ChatWindow OpenWindow(std::int64_t userA, std::int64_t userB, bool& created);
    std::optional<ChatWindow> FindWindow(const std::string& id);

    StoredMessage AddMessage(const std::string& windowId, std::int64_t sender, const std::string& type,
                             const std::string& text, std::int64_t createdAtMs);
    std::vector<StoredMessage> Messages(const std::string& windowId);  // oldest first
    std::int64_t CountMessagesFrom(const std::string& windowId, std::int64_t sender);

private:
    explicit ChatStore(sqlite3* db);
    sqlite3* m_db;
};

}  // namespace Expo::Services::Chat
