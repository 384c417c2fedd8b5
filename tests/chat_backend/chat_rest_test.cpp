/*
 * Sends HTTP requests to a running chat server and checks the status, the JSON body and the log.
 * The fixture starts a server before each test, and a test that needs other options or a log
 * capture starts it again. Chats are opened through OpenChat, whose window id then addresses the
 * message history. Messages are written through a socket, so the restart test opens one to have
 * something to find again. The last test builds servers directly to see how a failed start is
 * reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "chat_backend/chat_test_support.h"
#include "platform/log.h"

using namespace ExpoTest;
using Expo::Services::Chat::ChatServerOptions;

namespace {

// The base set-up runs first, then the server starts, so a test body finds `rest` and `port` ready
// for use.
class ChatRestTest : public ChatBackendTest {
protected:
    void SetUp() override {
        ChatBackendTest::SetUp();
        StartServer();
    }
};

// Checks the caller's own record against the full list, which must come in the order of
// TestUsers().
TEST_F(ChatRestTest, OwnProfileAndUserListCarryParticipantRecords) {
    const Reply myself = rest->Get("/api/v1/users/myself" + Auth("tok-alice"));
    ASSERT_EQ(myself.status, 200);
    EXPECT_EQ(myself.body["status"], "success");
    ExpectParticipant(myself.body["data"], User(101));
    EXPECT_EQ(myself.body["data"]["firstName"], "Alice");
    EXPECT_EQ(myself.body["data"]["lastName"], "Archer");

    const Reply users = rest->Get("/api/v1/users" + Auth("tok-sam"));
    ASSERT_EQ(users.status, 200);
    EXPECT_EQ(users.body["status"], "success");
    ASSERT_TRUE(users.body["data"].is_array());
    // Stops here on a wrong size, because the loop and the fixed positions below index into the
    // list.
    ASSERT_EQ(users.body["data"].size(), TestUsers().size());
    for (std::size_t i = 0; i < TestUsers().size(); ++i) {
        ExpectParticipant(users.body["data"][i], TestUsers()[i]);
    }
    // The participant record id is the same record wherever it appears, and not the user id.
    const Json& aliceInList = users.body["data"][2];
    EXPECT_EQ(aliceInList["id"], myself.body["data"]["id"]);
    EXPECT_EQ(users.body["data"][1]["firstName"], "Tess");
    // A user without a last name carries an empty string; a null would not compare equal.
    EXPECT_EQ(users.body["data"][1]["lastName"], "");
}

// A window belongs to the pair and not to whoever opens it: Alice is 101 and Sam is 7, so 101 to 7
// and 7 to 101 give the same id.
TEST_F(ChatRestTest, ChatInitGivesOneWindowPerPairAndAnEmptyHistory) {
    const std::string window = OpenChat("tok-alice", 7);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(OpenChat("tok-alice", 7), window) << "reopening must keep the window";
    EXPECT_EQ(OpenChat("tok-sam", 101), window) << "the other side must reach the same window";
    const std::string other = OpenChat("tok-alice", 8);
    EXPECT_NE(other, window);

    const Reply history = rest->Get("/api/v1/chat/" + window + "/messages" + Auth("tok-alice"));
    ASSERT_EQ(history.status, 200);
    EXPECT_EQ(history.body["status"], "success");
    ASSERT_TRUE(history.body["data"].is_array());
    // A chat without messages answers 200 with an empty array, not with null or an error.
    EXPECT_TRUE(history.body["data"].empty());

    // The form value may come escaped like any form field.
    const Reply escaped = rest->Post("/api/v1/chat/init" + Auth("tok-bob"), "other=1&toUser=%37");
    // "%37" is the character 7, so Bob reaches Sam. The unrelated field in front of it is ignored.
    ASSERT_EQ(escaped.status, 200) << escaped.body;
    EXPECT_EQ(escaped.body["data"].size(), 1u);
    EXPECT_NE(escaped.body["data"]["chatWindowId"], window);
}

// Sends each of the four routes with each of the six queries, 24 requests in all.
TEST_F(ChatRestTest, EveryRouteRefusesAMissingOrUnknownToken) {
    struct Route {
        const char* method;
        std::string path;
    };
    const std::string window = OpenChat("tok-alice", 7);
    const std::vector<Route> routes = {{"GET", "/api/v1/users/myself"},
                                       {"GET", "/api/v1/users"},
                                       {"POST", "/api/v1/chat/init"},
                                       {"GET", "/api/v1/chat/" + window + "/messages"}};
    // Covers no query, an empty token, an unknown one, the parameter name in another letter case,
    // another name, and a known token with extra text behind it. The last would pass if tokens
    // were matched by prefix.
    const std::vector<std::string> queries = {"",
                                              "?authToken=",
                                              "?authToken=nope",
                                              "?authtoken=tok-alice",
                                              "?other=tok-alice",
                                              "?authToken=tok-alice-extra"};
    for (const Route& route : routes) {
        for (const std::string& query : queries) {
            SCOPED_TRACE(std::string(route.method) + " " + route.path + query);
            // Compared through std::string, since == on two const char* would compare addresses.
            // The POST body is a valid one, so the refusal can come from the token alone.
            const Reply reply = route.method == std::string("GET")
                                    ? rest->Get(route.path + query)
                                    : rest->Post(route.path + query, "toUser=7");
            EXPECT_EQ(reply.status, 401);
            ASSERT_TRUE(reply.body.is_object()) << "the refusal must be JSON";
            EXPECT_EQ(reply.body["status"], "error");
            EXPECT_TRUE(reply.body["message"].is_string());
        }
    }
    // A refused chat init opened nothing.
    const Reply history = rest->Get("/api/v1/chat/" + window + "/messages" + Auth("tok-alice"));
    EXPECT_TRUE(history.body["data"].empty());
}

// Each request here carries a known token, so the status reflects the request itself.
TEST_F(ChatRestTest, BadRequestsGetAClearStatus) {
    const std::string aliceAndSam = OpenChat("tok-alice", 7);
    struct Case {
        const char* method;
        std::string target;
        std::string body;
        int status;
    };
    // For chat init, text that is not wholly a number gives 400, as does one's own id, while a
    // well-formed but unknown id gives 404. A known path with the wrong method gives 405, an
    // existing chat of other people 403, and a plain GET on the socket path 426.
    const std::vector<Case> cases = {
        {"POST", "/api/v1/chat/init" + Auth("tok-alice"), "", 400},
        {"POST", "/api/v1/chat/init" + Auth("tok-alice"), "toUser=", 400},
        {"POST", "/api/v1/chat/init" + Auth("tok-alice"), "toUser=seven", 400},
        {"POST", "/api/v1/chat/init" + Auth("tok-alice"), "toUser=7x", 400},
        {"POST", "/api/v1/chat/init" + Auth("tok-alice"), "toUser=101", 400},  // oneself
        {"POST", "/api/v1/chat/init" + Auth("tok-alice"), "toUser=999", 404},
        {"GET", "/api/v1/chat/init" + Auth("tok-alice"), "", 405},
        {"POST", "/api/v1/users" + Auth("tok-alice"), "", 405},
        {"GET", "/api/v1/chat/nope/messages" + Auth("tok-alice"), "", 404},
        {"GET", "/api/v1/chat/" + aliceAndSam + "/messages" + Auth("tok-bob"), "",
         403},  // someone else's chat
        {"GET", "/api/v1/chat/a/b/messages" + Auth("tok-alice"), "", 404},
        {"GET", "/api/v1/nothing" + Auth("tok-alice"), "", 404},
        {"GET", "/ws" + Auth("tok-alice"), "", 426},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target + " " + c.body);
        const Reply reply =
            c.method == std::string("GET") ? rest->Get(c.target) : rest->Post(c.target, c.body);
        EXPECT_EQ(reply.status, c.status);
        ASSERT_TRUE(reply.body.is_object());
        EXPECT_EQ(reply.body["status"], "error");
    }
}

// Makes requests that succeed and fail, over HTTP and as socket handshakes, then searches the
// complete log.
TEST_F(ChatRestTest, LogsOneLinePerRequestWithoutTheToken) {
    Expo::Platform::LogCapture log;
    StartServer();  // logs only while the capture lives; read after the server's thread ends
    rest->Get("/api/v1/users/myself" + Auth("tok-alice"));
    rest->Get("/api/v1/users" + Auth("tok-unknown"));
    const std::string window = OpenChat("tok-alice", 7);
    rest->Get("/api/v1/chat/" + window + "/messages" + Auth("tok-alice"));
    {
        ChatSocket refused(port, Auth("tok-bad"));
        EXPECT_FALSE(refused.WaitOpen());
        ChatSocket accepted(port, Auth("tok-alice"));
        EXPECT_TRUE(accepted.WaitOpen());
    }
    // Ends the server's thread before the log is read, so no line is still on its way.
    server->Stop();

    for (const std::string& line : std::vector<std::string>{
             "GET /api/v1/users/myself 200", "GET /api/v1/users 401", "POST /api/v1/chat/init 200",
             "GET /api/v1/chat/" + window + "/messages 200", "GET /ws 401", "GET /ws 101"}) {
        EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Joined();
    }
    // The parameter name is searched for as well, which would also catch a query logged with its
    // value masked.
    for (const char* secret : {"tok-alice", "tok-unknown", "tok-bad", "authToken"}) {
        EXPECT_FALSE(log.Contains(secret)) << secret << "\n" << log.Joined();
    }
}

// Stores one message, starts a second server on the same file, and reads the chat back from the
// other participant's side.
TEST_F(ChatRestTest, ChatsAndMessagesSurviveARestartOnAFile) {
    // The seed and this object's address keep the file apart from those of other runs. A leftover
    // of the same name is removed, since old chats would spoil the count of one.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("expo-chat-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".db");
    std::filesystem::remove(file);
    ChatServerOptions options = Quiet();
    options.databasePath = file.string();

    StartServer(options);
    const std::string window = OpenChat("tok-alice", 7);
    {
        ChatSocket alice(port, Auth("tok-alice"));
        ASSERT_TRUE(alice.WaitOpen());
        ASSERT_TRUE(alice.SendJson(SendFrame(window, "kept")));
        // Waits until the server has delivered the message. Restarting straight after the send
        // could cut it off before it was stored.
        ASSERT_TRUE(alice.NextEvent("NEW_MESSAGE"));
    }
    StartServer(options);
    EXPECT_EQ(OpenChat("tok-sam", 101), window);
    const Reply history = rest->Get("/api/v1/chat/" + window + "/messages" + Auth("tok-sam"));
    ASSERT_EQ(history.status, 200);
    ASSERT_EQ(history.body["data"].size(), 1u);
    ExpectMessage(history.body["data"][0], 101, "kept");

    // The server has to be gone before its database file is deleted. GoogleTest calls TearDown
    // once more after the body, so a second call must do no harm.
    TearDown();
    server.reset();
    std::filesystem::remove(file);
}

}  // namespace

namespace {

// Start() returns the port it listens on, or 0 on failure. Each case spoils one option and must
// produce 0 and a log line naming the cause.
TEST(ChatServerStart, FailsClearlyOnABadSetting) {
    Expo::Platform::Log::SetConsoleLevel("off");
    Expo::Services::Chat::ChatServer first(ChatBackendTest::Quiet(), TestDirectory());
    // This server keeps running throughout, which makes its port the taken one for the last case.
    const std::uint16_t busyPort = first.Start();
    ASSERT_NE(busyPort, 0);

    struct Case {
        const char* name;
        std::function<void(ChatServerOptions&)> change;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"database folder missing", [](ChatServerOptions& o) { o.databasePath = "/no/such/folder/chat.db"; },
         "chat database"},
        {"bind address not an address", [](ChatServerOptions& o) { o.bindAddress = "localhost:80"; },
         "bind address"},
        {"port taken", [busyPort](ChatServerOptions& o) { o.port = busyPort; }, "cannot listen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatServerOptions options = ChatBackendTest::Quiet();
        c.change(options);
        // Created before the server, and anew for each case, so the text found belongs to this
        // attempt.
        Expo::Platform::LogCapture log;
        Expo::Services::Chat::ChatServer server(options, TestDirectory());
        EXPECT_EQ(server.Start(), 0);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Joined();
        // Stopping a server that did not start must be harmless.
        server.Stop();
    }
    // The running server was not disturbed.
    Rest rest(busyPort);
    EXPECT_EQ(rest.Get("/api/v1/users?authToken=tok-alice").status, 200);
}

}  // namespace
