/*
 * Talks to a running chat server over WebSocket and uses HTTP to open chats and read history. A
 * test usually connects, opens a chat, takes the resulting INIT_CHAT off each socket, then sends
 * and compares frames. Next() takes the next frame whatever it is, while NextEvent() passes over
 * others until the named event comes. To show that something was not delivered, the tests send a
 * valid message afterwards and require it to be the next frame, which avoids waiting for a
 * timeout. The later tests turn on automatic staff replies.
 */
#include <gtest/gtest.h>

#include <set>

#include "chat_backend/chat_test_support.h"

using namespace ExpoTest;
using Expo::Services::Chat::ChatServerOptions;

namespace {

// Checks the envelope and the stored message inside it; `from` and the payload's sender must be
// the same user. A missing frame ends this helper but not the calling test, which carries on with
// its next line.
void ExpectNewMessage(const std::optional<Json>& frame, const std::string& window, std::int64_t sender,
                      const std::string& text) {
    ASSERT_TRUE(frame) << "no frame arrived";
    EXPECT_EQ((*frame)["event"], "NEW_MESSAGE") << *frame;
    EXPECT_EQ((*frame)["chatWindowId"], window) << *frame;
    EXPECT_EQ((*frame)["from"], sender) << *frame;
    ExpectMessage((*frame)["payload"], sender, text);
}

class ChatSocketTest : public ChatBackendTest {
protected:
    void SetUp() override {
        ChatBackendTest::SetUp();
        StartServer();
    }

    // A socket that is open and has had its WELCOME.
    std::unique_ptr<ChatSocket> Connect(const std::string& token) {
        // Takes the WELCOME off the socket, so the caller's first Next() returns whatever comes
        // after it. It uses EXPECT because the fatal ASSERT macros work only in functions
        // returning void.
        auto socket = std::make_unique<ChatSocket>(port, Auth(token));
        EXPECT_TRUE(socket->WaitOpen()) << token << " " << testing::PrintToString(socket->errors);
        const auto welcome = socket->Next();
        EXPECT_TRUE(welcome && (*welcome)["event"] == "WELCOME") << (welcome ? welcome->dump() : "none");
        return socket;
    }
};

// Connects without the helper, which would already have consumed the frame. The fields are checked
// for their type alone, except for the event name.
TEST_F(ChatSocketTest, WelcomeIsTheFirstFrame) {
    ChatSocket alice(port, Auth("tok-alice"));
    ASSERT_TRUE(alice.WaitOpen());
    const auto welcome = alice.Next();
    ASSERT_TRUE(welcome);
    EXPECT_EQ((*welcome)["event"], "WELCOME");
    EXPECT_TRUE((*welcome)["chatWindowId"].is_string());
    EXPECT_TRUE((*welcome)["from"].is_number_integer());
    EXPECT_TRUE((*welcome)["payload"].is_string());
}

// Alice has two sockets, Sam one, and Bob is an outsider. Whatever happens in the chat of Alice
// and Sam must reach the first three, the sender's own sockets included, and not Bob.
TEST_F(ChatSocketTest, VisitorAndStaffExchangeMessagesOnEverySocketOfBoth) {
    auto alice = Connect("tok-alice");
    auto aliceSecondDevice = Connect("tok-alice");
    auto sam = Connect("tok-sam");
    auto bob = Connect("tok-bob");

    const std::string window = OpenChat("tok-alice", 7);
    ASSERT_FALSE(window.empty());
    for (ChatSocket* socket : {alice.get(), aliceSecondDevice.get(), sam.get()}) {
        // Opening the chat over HTTP announces it on the sockets already connected, including
        // those of the user who opened it.
        const auto init = socket->Next();
        ASSERT_TRUE(init);
        EXPECT_EQ((*init)["event"], "INIT_CHAT");
        EXPECT_EQ((*init)["chatWindowId"], window);
        EXPECT_EQ((*init)["from"], 101);
        // The payload is the participants record as JSON text.
        ASSERT_TRUE((*init)["payload"].is_string()) << *init;
        // With exceptions off, bad JSON gives a discarded value, which the next line catches as
        // not being an object.
        const Json record = Json::parse((*init)["payload"].get<std::string>(), nullptr, false);
        ASSERT_TRUE(record.is_object()) << *init;
        ASSERT_TRUE(record["participants"].is_array());
        ASSERT_EQ(record["participants"].size(), 2u);
        // Alice, who opened the chat, is listed first and Sam second.
        ExpectParticipant(record["participants"][0], User(101));
        ExpectParticipant(record["participants"][1], User(7));
    }

    ASSERT_TRUE(alice->SendJson(SendFrame(window, "Hello, is the demo running?")));
    std::vector<Json> delivered;
    for (ChatSocket* socket : {alice.get(), aliceSecondDevice.get(), sam.get()}) {
        const auto frame = socket->Next();
        ASSERT_TRUE(frame) << "a socket of a participant got no NEW_MESSAGE";
        ExpectNewMessage(frame, window, 101, "Hello, is the demo running?");
        delivered.push_back(*frame);
    }
    ASSERT_TRUE(sam->SendJson(SendFrame(window, "Yes, at stall 4")));
    for (ChatSocket* socket : {alice.get(), aliceSecondDevice.get(), sam.get()}) {
        ExpectNewMessage(socket->Next(), window, 7, "Yes, at stall 4");
    }
    // Positions 0 and 2 are Alice's first socket and Sam's. Comparing whole frames covers the
    // message id and the time too, which the helper is not given.
    EXPECT_EQ(delivered[0], delivered[2]) << "both sides must see the same stored message";

    // Bob saw none of it: a frame of his own chat arrives before anything else would.
    const std::string bobsWindow = OpenChat("tok-bob", 8);
    // Frames on one socket arrive in order, so anything leaked to Bob earlier would be recorded
    // before this message.
    ASSERT_TRUE(bob->SendJson(SendFrame(bobsWindow, "barrier")));
    ExpectNewMessage(bob->NextEvent("NEW_MESSAGE"), bobsWindow, 102, "barrier");
    // NextEvent() passed over the INIT_CHAT but `frames` keeps it. A leaked frame would make the
    // count four.
    ASSERT_EQ(bob->frames.size(), 3u);  // WELCOME, INIT_CHAT, the barrier
    EXPECT_EQ(bob->frames[1]["chatWindowId"], bobsWindow);

    const Reply history = rest->Get("/api/v1/chat/" + window + "/messages" + Auth("tok-sam"));
    ASSERT_EQ(history.status, 200);
    ASSERT_EQ(history.body["data"].size(), 2u);
    // History must return the very record that was pushed, not a variant of it.
    EXPECT_EQ(history.body["data"][0], delivered[0]["payload"]);
    ExpectMessage(history.body["data"][1], 7, "Yes, at stall 4");
    // Ids grow with the order of sending, so they can be used to sort messages.
    EXPECT_LT(history.body["data"][0]["id"], history.body["data"][1]["id"]);
}

// Bob knows the window id but is not a participant. The refusal must be silent for all three users
// and leave his connection open.
TEST_F(ChatSocketTest, SendIntoSomeoneElsesChatIsRefused) {
    auto alice = Connect("tok-alice");
    auto sam = Connect("tok-sam");
    auto bob = Connect("tok-bob");
    const std::string window = OpenChat("tok-alice", 7);
    ASSERT_TRUE(alice->NextEvent("INIT_CHAT"));
    ASSERT_TRUE(sam->NextEvent("INIT_CHAT"));

    // The send itself succeeds because the frame is well formed; the refusal happens in the
    // server.
    ASSERT_TRUE(bob->SendJson(SendFrame(window, "let me in")));
    // Bob's socket stays usable: his own chat still works, and nothing reached Alice or Sam.
    const std::string bobsWindow = OpenChat("tok-bob", 7);
    ASSERT_TRUE(bob->NextEvent("INIT_CHAT"));
    ASSERT_TRUE(bob->SendJson(SendFrame(bobsWindow, "my own chat")));
    // Next() and not NextEvent(), so an error reply or an echo of the refused message would fail
    // here.
    ExpectNewMessage(bob->Next(), bobsWindow, 102, "my own chat");
    EXPECT_FALSE(bob->closed);

    // Sam is user 7 and so takes part in Bob's chat as well. This announcement has to be taken off
    // before his next frame can be compared.
    ASSERT_TRUE(sam->NextEvent("INIT_CHAT"));  // Bob's chat opening
    ExpectNewMessage(sam->Next(), bobsWindow, 102, "my own chat");
    ASSERT_TRUE(alice->SendJson(SendFrame(window, "barrier")));
    ExpectNewMessage(alice->Next(), window, 101, "barrier");

    const Reply history = rest->Get("/api/v1/chat/" + window + "/messages" + Auth("tok-alice"));
    // One entry shows that the refused message was not stored either, which watching the sockets
    // alone would not prove.
    ASSERT_EQ(history.body["data"].size(), 1u);
    EXPECT_EQ(history.body["data"][0]["message"], "barrier");
}

// Sends all the bad frames in a row, then one good one. Neither an answer, a stored message nor a
// close may come of the bad ones.
TEST_F(ChatSocketTest, MalformedFramesAreIgnoredAndTheSocketStaysOpen) {
    auto alice = Connect("tok-alice");
    const std::string window = OpenChat("tok-alice", 7);
    ASSERT_TRUE(alice->NextEvent("INIT_CHAT"));
    // Goes from text that is not JSON, through JSON of the wrong shape, to frames with one wrong
    // field. Many of the latter name the real window, so the fault under test is the sole reason
    // for dropping them: "SEND" in capitals, a number as message, an empty message, or one of 5000
    // characters.
    const std::vector<std::string> malformed = {
        "",
        "not json",
        "{\"action\":\"send\"",
        "[]",
        "\"send\"",
        "{}",
        R"({"action":5})",
        R"({"action":"SEND","chatWindowId":")" + window + R"(","message":"x"})",
        R"({"action":"shout","chatWindowId":")" + window + R"(","message":"x"})",
        R"({"action":"send"})",
        R"({"action":"send","chatWindowId":")" + window + R"("})",
        R"({"action":"send","chatWindowId":")" + window + R"(","message":7})",
        R"({"action":"send","chatWindowId":42,"message":"x"})",
        R"({"action":"send","chatWindowId":"","message":"x"})",
        R"({"action":"send","chatWindowId":"no-such-window","message":"x"})",
        R"({"action":"send","chatWindowId":")" + window + R"(","message":""})",
        R"({"action":"send","chatWindowId":")" + window + R"(","message":")" + std::string(5000, 'x') + "\"}",
    };
    for (const std::string& frame : malformed) {
        ASSERT_TRUE(alice->SendText(frame)) << frame;
    }
    ASSERT_TRUE(alice->SendJson(SendFrame(window, "still here")));
    // The valid frame's message is the very next frame: nothing came of the others.
    ExpectNewMessage(alice->Next(), window, 101, "still here");
    EXPECT_FALSE(alice->closed);

    const Reply history = rest->Get("/api/v1/chat/" + window + "/messages" + Auth("tok-alice"));
    ASSERT_EQ(history.body["data"].size(), 1u);
}

// The client asks to leave and the server performs the close, so the test waits for it and does
// not close the socket itself.
TEST_F(ChatSocketTest, DisconnectMakesTheServerClose) {
    auto alice = Connect("tok-alice");
    auto sam = Connect("tok-sam");
    Json disconnect = Json::object();
    disconnect["action"] = "disconnect";
    disconnect["chatWindowId"] = "";
    disconnect["message"] = "";
    ASSERT_TRUE(alice->SendJson(disconnect));
    ASSERT_TRUE(alice->WaitClosed());
    // 1000 is the WebSocket code for a normal closure.
    EXPECT_EQ(alice->closeCode, 1000);
    EXPECT_TRUE(alice->errors.empty()) << testing::PrintToString(alice->errors);

    // Others are unaffected, and Alice's messages still reach her next socket.
    const std::string window = OpenChat("tok-sam", 101);
    ASSERT_TRUE(sam->NextEvent("INIT_CHAT"));
    auto aliceAgain = Connect("tok-alice");
    ASSERT_TRUE(sam->SendJson(SendFrame(window, "welcome back")));
    ExpectNewMessage(aliceAgain->NextEvent("NEW_MESSAGE"), window, 7, "welcome back");
}

// The last query holds a known token under the wrong parameter name, which must count as no token.
TEST_F(ChatSocketTest, HandshakeWithoutAKnownTokenIsRefused) {
    for (const std::string query : {"", "?authToken=", "?authToken=nope", "?token=tok-alice"}) {
        SCOPED_TRACE(query);
        ChatSocket socket(port, query);
        EXPECT_FALSE(socket.WaitOpen());
        // A refused handshake ends as closed although it was never open, with a single error
        // carrying the HTTP status.
        EXPECT_TRUE(socket.closed);
        ASSERT_EQ(socket.errors.size(), 1u);
        EXPECT_NE(socket.errors[0].find("401"), std::string::npos) << socket.errors[0];
        EXPECT_TRUE(socket.frames.empty());
    }
}

// Replaces the server from SetUp with one whose interval is 20 ms, so three keep-alives take about
// 60 ms.
TEST_F(ChatSocketTest, KeepAliveSendsPAtTheInterval) {
    ChatServerOptions options = Quiet();
    options.keepAliveInterval = std::chrono::milliseconds(20);
    StartServer(options);
    auto alice = Connect("tok-alice");
    EXPECT_TRUE(alice->WaitForPings(3)) << "pings: " << alice->pings;
    // Keep-alives are counted apart from `frames`, so they do not disturb the comparisons of the
    // other tests.
    EXPECT_EQ(alice->frames.size(), 1u) << "only the WELCOME besides the keep-alive";
}

// Who writes to whom, and whether the server is expected to answer in the name of `toUser`.
struct ResponderCase {
    const char* name;
    const char* visitorToken;
    std::int64_t visitorId;
    std::int64_t toUser;
    bool replies;
};

// SetUp calls ChatBackendTest directly and skips ChatSocketTest, which would first start a server
// without the responder. Each follow-up is a pair of message type and text.
class StaffResponderOnTest : public ChatSocketTest {
protected:
    void SetUp() override {
        ChatBackendTest::SetUp();
        ChatServerOptions options = Quiet();
        options.staffResponder = true;
        options.staffReplyText = "Thanks, we will answer soon.";
        options.staffFollowUps = {{"text", "Anything else?"}, {"image", "stall.png"}};
        StartServer(options);
    }
};

// Adds the parameter in a class of its own, so that the plain fixture can still be used with
// TEST_F.
class StaffResponderTest : public StaffResponderOnTest,
                           public ::testing::WithParamInterface<ResponderCase> {};

// Sends four messages without waiting in between and builds the expected conversation alongside.
// With replies on, each of the first three messages is followed by one answer, making seven
// frames; otherwise there are four. The order holds only if the server answers a message before it
// takes the next.
TEST_P(StaffResponderTest, AnswersAVisitorsMessagesToStaffUntilTheRepliesAreUsedUp) {
    const ResponderCase& c = GetParam();
    auto writer = Connect(c.visitorToken);
    const std::string window = OpenChat(c.visitorToken, c.toUser);
    ASSERT_TRUE(writer->NextEvent("INIT_CHAT"));

    std::vector<std::pair<std::int64_t, std::string>> expected;
    // The first reply, then the follow-ups one per message; the fourth message gets none.
    const std::vector<const char*> replies = {"Thanks, we will answer soon.", "Anything else?", "stall.png"};
    std::size_t answered = 0;
    for (const char* text : {"first", "second", "third", "fourth"}) {
        ASSERT_TRUE(writer->SendJson(SendFrame(window, text)));
        expected.emplace_back(c.visitorId, text);
        if (c.replies && answered < replies.size()) {
            // The reply's sender is the addressed staff member, so it looks like an ordinary
            // message from that person.
            expected.emplace_back(c.toUser, replies[answered++]);
        }
    }
    for (const auto& [sender, text] : expected) {
        ExpectNewMessage(writer->Next(), window, sender, text);
    }
    // History holds the same conversation in order.
    const Reply history = rest->Get("/api/v1/chat/" + window + "/messages" + Auth(c.visitorToken));
    ASSERT_EQ(history.body["data"].size(), expected.size()) << history.body;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ExpectMessage(history.body["data"][i], expected[i].first, expected[i].second);
        // The type comes from the configured follow-up: "stall.png" is stored as an image,
        // everything else here as text.
        EXPECT_EQ(history.body["data"][i]["type"],
                  expected[i].second == std::string("stall.png") ? "image" : "text");
    }
}

// 101 and 102 are visitors, 7 and 8 are staff. Of the four combinations just visitor to staff is
// answered, so two staff members talking, or staff writing first, set off nothing.
INSTANTIATE_TEST_SUITE_P(Chats, StaffResponderTest,
                         ::testing::Values(ResponderCase{"VisitorToStaff", "tok-alice", 101, 7, true},
                                           ResponderCase{"VisitorToVisitor", "tok-alice", 101, 102, false},
                                           ResponderCase{"StaffToVisitor", "tok-sam", 7, 101, false},
                                           ResponderCase{"StaffToStaff", "tok-sam", 7, 8, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sam's own socket also receives the reply sent in his name, after the message that caused it, so
// he can see what the visitor was told.
TEST_F(StaffResponderOnTest, StaffReplyReachesTheStaffMembersSocketsToo) {
    auto alice = Connect("tok-alice");
    auto sam = Connect("tok-sam");
    const std::string window = OpenChat("tok-alice", 7);
    ASSERT_TRUE(sam->NextEvent("INIT_CHAT"));
    ASSERT_TRUE(alice->NextEvent("INIT_CHAT"));
    ASSERT_TRUE(alice->SendJson(SendFrame(window, "hello")));
    ExpectNewMessage(sam->Next(), window, 101, "hello");
    ExpectNewMessage(sam->Next(), window, 7, "Thanks, we will answer soon.");
}

}  // namespace
