// A chat backend on loopback with a small user directory, a REST caller and a
// chat socket that records what arrives, for the chat backend's tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "chat/chat_server.h"
#include "platform/websocket.h"

namespace ExpoTest {

using Json = nlohmann::json;

struct TestUser {
    std::int64_t userId;
    const char* name;
    const char* email;
    const char* token;
    bool staff;
};

// Visitors 101 and 102, staff 7 and 8 (exhibitors' accounts).
inline const std::vector<TestUser>& TestUsers() {
    static const std::vector<TestUser> users = {
        {7, "Sam Stallholder", "sam@exhibitor.example", "tok-sam", true},
        {8, "Tess", "tess@exhibitor.example", "tok-tess", true},
        {101, "Alice Archer", "alice@visitor.example", "tok-alice", false},
        {102, "Bob Brown", "bob@visitor.example", "tok-bob", false},
    };
    return users;
}

Expo::Services::ChatDirectory TestDirectory();

// A participant record carries exactly these keys with these types.
inline void ExpectParticipant(const Json& p, const TestUser& user) {
    ASSERT_TRUE(p.is_object()) << p;
    EXPECT_EQ(p.size(), 6u) << p;
    EXPECT_TRUE(p["id"].is_number_integer()) << p;
    EXPECT_EQ(p["userId"], user.userId) << p;
    EXPECT_EQ(p["username"], user.name) << p;
    EXPECT_TRUE(p["firstName"].is_string()) << p;
    EXPECT_TRUE(p["lastName"].is_string()) << p;
    EXPECT_EQ(p["email"], user.email) << p;
}

inline void ExpectMessage(const Json& m, std::int64_t sender, const std::string& text) {
    ASSERT_TRUE(m.is_object()) << m;
    EXPECT_EQ(m.size(), 5u) << m;
    EXPECT_TRUE(m["id"].is_number_integer()) << m;
    EXPECT_EQ(m["sender"], sender) << m;
    EXPECT_TRUE(m["type"].is_string()) << m;
    EXPECT_EQ(m["message"], text) << m;
    ASSERT_TRUE(m["createdAt"].is_string()) << m;
    // "2024-05-01T10:20:30+02:00": a date-time with its offset.
    EXPECT_EQ(m["createdAt"].get<std::string>().size(), 25u) << m;
    EXPECT_EQ(m["createdAt"].get<std::string>()[10], 'T') << m;
}

inline const TestUser& User(std::int64_t id) {
    for (const TestUser& u : TestUsers()) {
        if (u.userId == id) {
            return u;
        }
    }
    throw std::logic_error("no such test user");
}

struct Reply {
    int status = 0;  // 0: no answer at all
    Json body;       // a JSON string holding the raw body when it is not JSON
};

class Rest {
public:
    explicit Rest(std::uint16_t port);
    ~Rest();
    Reply Get(const std::string& target);
    Reply Post(const std::string& target, const std::string& formBody);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// One chat WebSocket; Next() pumps its queue until the next frame other than "p" arrives.
class ChatSocket {
public:
    ChatSocket(std::uint16_t port, const std::string& query);  // query such as "?authToken=tok-alice"
    ~ChatSocket();

    bool WaitOpen();             // false when it closed first or the bound ran out
    bool WaitClosed();           // false when the bound ran out
    std::optional<Json> Next();  // the next frame (not "p"), or empty after the bound
    std::optional<Json> NextEvent(const std::string& event);  // skips frames of other events
    bool SendJson(const Json& frame) { return SendText(frame.dump()); }
    bool SendText(const std::string& text);
    bool WaitForPings(int count);

    bool opened = false;
    bool closed = false;
    int closeCode = 0;
    int pings = 0;
    std::vector<std::string> errors;
    std::vector<Json> frames;  // every frame but "p", in order

private:
    bool Pump(const std::function<bool()>& done);
    std::unique_ptr<Expo::Platform::WebSocket> m_socket;
    std::vector<Expo::Platform::Subscription> m_listeners;  // on m_socket
    std::size_t m_cursor = 0;
};

Json SendFrame(const std::string& windowId, const std::string& message);

// Starts a server per test; keep-alive and the staff responder are off unless a test turns them on.
class ChatBackendTest : public ::testing::Test {
public:
    static Expo::Services::Chat::ChatServerOptions Quiet();

protected:
    void SetUp() override;
    void TearDown() override;

    void StartServer(Expo::Services::Chat::ChatServerOptions options = Quiet());

    // Opens (or reopens) the chat of the token's user with `toUser`; "" when that failed.
    std::string OpenChat(const std::string& token, std::int64_t toUser);
    std::string Auth(const std::string& token) const { return "?authToken=" + token; }

    std::unique_ptr<Expo::Services::Chat::ChatServer> server;
    std::uint16_t port = 0;
    std::unique_ptr<Rest> rest;
};

}  // namespace ExpoTest
