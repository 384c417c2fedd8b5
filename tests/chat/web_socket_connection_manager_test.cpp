// The chat socket manager against a scripted WebSocket: frame handling on the
// main loop, sending, closing and replacing the connection.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "chat/WebSocketConnectionManager.h"
#include "platform/engine.h"
#include "platform/headless/scripted_websocket.h"
#include "platform/log.h"

using namespace Expo::Platform;
using Zelvo::Project::WebSocket::Scripts::Connection::WebSocketConnectionManager;

namespace {

// Ends at the query value, so the expected address is this text followed by the percent-encoded
// token.
constexpr const char* kPrefix = "wss://chat.example.invalid/ws?authToken=";
// Sent behind the frame under test. Its own notification proves that an odd frame did not stop the
// handling of later ones.
constexpr const char* kAfter = R"({"event":"WELCOME","payload":"after"})";

// Flattens a message to one line so that a whole run of notifications can be compared as strings.
// Fields absent from the JSON show their defaults: a payload holding just id 1 gives "[1 0   ]",
// sender 0 followed by three empty texts. A message with no payload at all ends in "none" instead.
std::string Describe(const NewMessagePayload& m) {
    std::string text = "new " + m.chatWindowId + " from " + std::to_string(m.from);
    if (!m.payload) {
        return text + " none";
    }
    const auto& p = *m.payload;
    return text + " [" + std::to_string(p.id) + " " + std::to_string(p.sender) + " " + p.type + " " +
           p.message + " " + p.createdAt + "]";
}

// Runs one manager inside a headless engine. The test plays the peer through the scripted socket,
// calls Frame() so that the manager handles what is queued, then reads the journal, in which each
// notification has left one line in the order it was raised.
class SocketManager : public testing::Test {
protected:
    // The notifications are static members of the manager class, so they are subscribed to through
    // the type and not through `manager`. The address prefix is set here because InitSocket needs
    // it later.
    SocketManager() {
        GameObject& object = GameObject::Create("Chat");
        manager = &object.AddComponent<WebSocketConnectionManager>();
        manager->BASE_SOCKET_URL = kPrefix;
        using M = WebSocketConnectionManager;
        subscriptions.push_back(M::onChatWelcome.Subscribe(
            [this](const WelcomePayload& w) { journal.push_back("welcome " + w.payload); }));
        subscriptions.push_back(M::onChatNewMessageReceived.Subscribe(
            [this](const NewMessagePayload& m) { journal.push_back(Describe(m)); }));
        // Notes just the number of participants, or "none" when the payload was not there.
        subscriptions.push_back(M::onChatInitialized.Subscribe([this](const InitChatPayload& i) {
            journal.push_back("init " + i.chatWindowId + " " +
                              (i.payload ? std::to_string(i.payload->participants.size()) : "none"));
        }));
        subscriptions.push_back(M::onChatConnected.Subscribe([this] { journal.push_back("connected"); }));
        subscriptions.push_back(
            M::onChatDisconnected.Subscribe([this] { journal.push_back("disconnected"); }));
    }

    // Socket events wait in a queue until this runs, so a test can check the state both before and
    // after the main loop sees them.
    void Frame() { engine.RunFrame(1.0 / 60.0); }

    // A connection that the peer has opened, with the open notification already handled.
    ScriptedWebSocket& Open(const std::string& token = "token-1") {
        // InitSocket has to come first, since it creates the socket that Last() returns. The
        // journal is cleared after the frame has raised "connected", so a test's expectations
        // start with its own events. The log is not cleared here.
        manager->InitSocket(token);
        ScriptedWebSocket* socket = pool.Last();
        socket->PeerOpen();
        Frame();
        journal.clear();
        return *socket;
    }

    ScriptedWebSocketPool pool;  // outlives the engine, which owns the factory
    // Built from `pool`, so it must be declared after it, and before `engine`, so that the factory
    // is in place for the engine's whole life.
    WebSockets::ScopedFactory scopedSockets{pool.Factory()};
    LogCapture log;
    std::vector<std::string> journal;
    std::vector<Subscription> subscriptions;
    // Declared after the journal and the subscriptions, and therefore destroyed before them. A
    // notification raised while the engine shuts down still finds a live journal to write to.
    Engine engine;
    WebSocketConnectionManager* manager = nullptr;
};

// One incoming frame and its visible effects. An empty `raised` means that the frame is swallowed
// without a notification.
struct FrameCase {
    const char* name;
    std::string frame;
    std::vector<std::string> raised;  // before the WELCOME sent after it
    bool logged;                      // an "event: " line for the frame
};

// Found by GoogleTest through argument-dependent lookup. Without it a failing case would be
// printed as raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class SocketFrames : public SocketManager, public testing::WithParamInterface<FrameCase> {};

// Queues the case's frame and the WELCOME together and handles both in one engine frame, so a
// failure while reading the first would show as a missing "welcome after".
TEST_P(SocketFrames, EachFrameRaisesItsNotificationAndLaterFramesStillArrive) {
    const FrameCase& c = GetParam();
    ScriptedWebSocket& socket = Open();
    // Opening the connection may have logged lines of its own. They must go, or the count of
    // exactly one line below would not hold.
    log.Clear();
    socket.PeerMessage(c.frame);
    socket.PeerMessage(kAfter);
    Frame();

    std::vector<std::string> expected = c.raised;
    expected.push_back("welcome after");
    EXPECT_EQ(journal, expected);
    // The whole frame text must follow "event: ", so a shortened or reformatted log line fails
    // too.
    EXPECT_EQ(log.Contains("event: " + c.frame), c.logged);
    if (!c.logged) {
        // Only the frame after it was logged.
        ASSERT_EQ(log.Lines().size(), 1u) << log.Joined();
        EXPECT_EQ(log.Lines()[0].text, std::string("event: ") + kAfter);
    }
}

// The bare "p" is the one case that is not logged. Event names must match exactly: another letter
// case or a trailing space raises nothing. `from` is accepted as a number or as text, 7 and "7"
// giving the same result. The INIT_CHAT payload is itself JSON inside a string, so it is parsed a
// second time to reach the two participants.
INSTANTIATE_TEST_SUITE_P(
    Frames, SocketFrames,
    testing::Values(
        FrameCase{"KeepAlive", "p", {}, false},
        FrameCase{
            "FullNewMessage",
            R"({"event":"NEW_MESSAGE","chatWindowId":"w-1","from":7,)"
            R"("payload":{"id":3,"sender":7,"type":"text","message":"hi","createdAt":"2024-05-01 10:20:00"}})",
            {"new w-1 from 7 [3 7 text hi 2024-05-01 10:20:00]"},
            true},
        FrameCase{"NewMessageWithoutPayload",
                  R"({"event":"NEW_MESSAGE","chatWindowId":"w-1","from":7})",
                  {"new w-1 from 7 none"},
                  true},
        FrameCase{"EventInAnotherLetterCase",
                  R"({"event":"new_message","chatWindowId":"w-1","payload":{}})",
                  {},
                  true},
        FrameCase{
            "EventWithSpace", R"({"event":"NEW_MESSAGE ","chatWindowId":"w-1","payload":{}})", {}, true},
        FrameCase{"NotJson", "NEW_MESSAGE hi", {}, true},
        FrameCase{"TruncatedJson", R"({"event":"NEW_MESSAGE","payload":{"id":)", {}, true},
        FrameCase{"NoEventKey", R"({"chatWindowId":"w-1","payload":{"id":1}})", {}, true},
        FrameCase{"FromAsNumber",
                  R"({"event":"NEW_MESSAGE","chatWindowId":"w","from":7,"payload":{"id":1}})",
                  {"new w from 7 [1 0   ]"},
                  true},
        FrameCase{"FromAsText",
                  R"({"event":"NEW_MESSAGE","chatWindowId":"w","from":"7","payload":{"id":1}})",
                  {"new w from 7 [1 0   ]"},
                  true},
        FrameCase{"Welcome", R"({"event":"WELCOME","payload":"hello"})", {"welcome hello"}, true},
        FrameCase{
            "InitChat",
            R"({"event":"INIT_CHAT","chatWindowId":"w-2","payload":"{\"participants\":[{\"userId\":1},{\"userId\":2}]}"})",
            {"init w-2 2"},
            true},
        FrameCase{"OtherEvent", R"({"event":"TYPING","chatWindowId":"w-1"})", {}, true}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// Mixes two kinds of event, so a manager that handled frames grouped by kind would fail on the
// order. The NEW_MESSAGE has no `from`, which reads as 0.
TEST_F(SocketManager, FramesAreHandledOnTheMainLoopInArrivalOrder) {
    ScriptedWebSocket& socket = Open();
    socket.PeerMessage(R"({"event":"WELCOME","payload":"1"})");
    socket.PeerMessage(R"({"event":"NEW_MESSAGE","chatWindowId":"a"})");
    socket.PeerMessage(R"({"event":"WELCOME","payload":"2"})");
    EXPECT_TRUE(journal.empty()) << "nothing is handled before the frame";
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"welcome 1", "new a from 0 none", "welcome 2"}));
    // An extra frame with nothing new queued: the journal must stay at three entries.
    Frame();
    EXPECT_EQ(journal.size(), 3u) << "each frame is handled once";
}

// Goes through the states in order: no socket, a socket still connecting, an open one. Messages
// from the first two are dropped and not held back for the opening.
TEST_F(SocketManager, SendingBeforeTheSocketIsOpenSendsAndKeepsNothing) {
    manager->SendSocketMessage({"send", "w-1", "too early"});  // no connection at all
    manager->InitSocket("token-1");
    ScriptedWebSocket& socket = *pool.Last();
    manager->SendSocketMessage({"send", "w-1", "still connecting"});
    socket.PeerOpen();
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"connected"}));
    // Checked after the opening was handled, the moment at which a stored message would have been
    // flushed.
    EXPECT_TRUE(socket.Sent().empty());

    manager->SendSocketMessage({"send", "w-1", "now"});
    // Compared as text, so the order of the keys is fixed as well: action, chatWindowId, message.
    EXPECT_EQ(socket.Sent(),
              (std::vector<std::string>{R"({"action":"send","chatWindowId":"w-1","message":"now"})"}));
}

// Follows a close from the farewell frame to the notification, then checks that the object left
// behind refuses further messages.
TEST_F(SocketManager, CloseSocketSendsDisconnectBeforeClosing) {
    ScriptedWebSocket& socket = Open();
    manager->CloseSocket();
    // The scripted socket refuses frames once closing, so a recorded frame went out before the close.
    EXPECT_EQ(socket.Sent(),
              (std::vector<std::string>{R"({"action":"disconnect","chatWindowId":"","message":""})"}));
    ASSERT_TRUE(socket.CloseRequested().has_value());
    EXPECT_EQ(socket.CloseRequested()->code, kWebSocketCloseNormal);
    // The close is reported through the same queue as messages, so "disconnected" appears after
    // this frame and not inside CloseSocket.
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"disconnected"}));
    EXPECT_TRUE(log.Contains("Connection closed!: Normal"));
    EXPECT_NE(manager->websocket, nullptr) << "the closed connection is kept";

    manager->SendSocketMessage({"send", "w-1", "after close"});
    // The one frame is the earlier "disconnect"; the message sent after the close added nothing.
    EXPECT_EQ(socket.Sent().size(), 1u);
}

// Covers both ways of closing without an open socket. With no connection, none is created just to
// be closed. While connecting, the close is requested but no "disconnect" frame goes out, and
// "disconnected" is still raised.
TEST_F(SocketManager, CloseSocketWhileConnectingSendsNothingAndWithoutConnectionDoesNothing) {
    manager->CloseSocket();
    EXPECT_EQ(pool.Created(), 0u);

    manager->InitSocket("token-1");
    ScriptedWebSocket& socket = *pool.Last();
    manager->CloseSocket();
    EXPECT_TRUE(socket.Sent().empty());
    EXPECT_TRUE(socket.CloseRequested().has_value());
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"disconnected"}));
}

// Replaces a connection that still has a message waiting. That message must be lost, and neither
// it nor the old socket's closing may reach the journal, which would otherwise mix two sessions.
TEST_F(SocketManager, SecondInitSocketLeavesTheFirstConnectionUndispatched) {
    ScriptedWebSocket& first = Open("token-1");
    first.PeerMessage(R"({"event":"WELCOME","payload":"from the first"})");  // queued, not yet handled

    manager->InitSocket("token-2");
    ScriptedWebSocket* second = pool.Last();
    // Compares addresses while both sockets exist. After the frames below the first one is
    // destroyed, so `first` must not be used there.
    ASSERT_NE(second, &first);
    EXPECT_EQ(manager->websocket.get(), second);
    second->PeerOpen();
    second->PeerMessage(R"({"event":"WELCOME","payload":"from the second"})");
    Frame();
    Frame();

    EXPECT_EQ(journal, (std::vector<std::string>{"connected", "welcome from the second"}));
    // The retired connection was closed without a "disconnect" and is gone once closed.
    EXPECT_EQ(pool.At(0), nullptr);
    EXPECT_EQ(pool.Created(), 2u);
}

// No Frame() runs after the replacement, so the retired socket is still alive and its record can
// be read.
TEST_F(SocketManager, RetiredConnectionSendsNoDisconnect) {
    ScriptedWebSocket& first = Open("token-1");
    manager->InitSocket("token-2");
    EXPECT_TRUE(first.Sent().empty());
    ASSERT_TRUE(first.CloseRequested().has_value());
}

// Tries a token that needs no escaping, then one full of characters that would break the query,
// and looks for both in the log at the end.
TEST_F(SocketManager, TokenIsEncodedIntoTheUrlAndNeverLogged) {
    const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOjF9.sig-_x";
    manager->InitSocket(jwt);
    EXPECT_EQ(pool.Last()->Url(), kPrefix + jwt);

    // The encoding turns & into %26, = into %3D, # into %23 and the space into %20. Left as they
    // are, & would start another parameter and # would cut the address off.
    const std::string odd = "t&room=all#x y";
    ScriptedWebSocket& socket = Open(odd);
    EXPECT_EQ(socket.Url(), std::string(kPrefix) + "t%26room%3Dall%23x%20y");
    // The error text carries the token unescaped. The mask must cover all of it, including the
    // part after the space, so hiding the text up to the first separator would not be enough.
    socket.PeerError("upgrade for /ws?authToken=" + odd + " failed");
    Frame();
    EXPECT_TRUE(log.Contains("Error! upgrade for /ws?authToken=*** failed")) << log.Joined();
    EXPECT_EQ(journal, (std::vector<std::string>{"disconnected"}));
    EXPECT_FALSE(log.Contains(jwt));
    EXPECT_FALSE(log.Contains(odd));
}

// An error also ends the connection: one "disconnected" is raised, and the log gets both the error
// and an abnormal close.
TEST_F(SocketManager, ErrorAndLossAreLoggedAndEndInDisconnectedWithoutRetry) {
    ScriptedWebSocket& socket = Open();
    socket.PeerError("connection lost: reset by peer");
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"disconnected"}));
    bool errorLogged = false;
    for (const auto& line : log.Lines()) {
        // Level and full text must match on the same line, which a plain Contains would not show.
        errorLogged |= line.level == LogLevel::Error && line.text == "Error! connection lost: reset by peer";
    }
    EXPECT_TRUE(errorLogged) << log.Joined();
    EXPECT_TRUE(log.Contains("Connection closed!: Abnormal"));
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    EXPECT_EQ(pool.Created(), 1u) << "no reconnection";
}

// The socket object is created but stays Idle, so later sends find nothing open. The complaint
// about the address must leave out the token that was appended to it.
TEST_F(SocketManager, AddressThatIsNoWebSocketUrlConnectsNothing) {
    manager->BASE_SOCKET_URL = "https://chat.example.invalid/ws?authToken=";
    manager->InitSocket("secret-token");
    Frame();
    EXPECT_EQ(pool.Last()->State(), WebSocketState::Idle);
    EXPECT_TRUE(log.Contains("not a ws:// or wss:// address"));
    EXPECT_FALSE(log.Contains("secret-token"));
    manager->SendSocketMessage({"send", "w", "m"});
    EXPECT_TRUE(pool.Last()->Sent().empty());
}

// No Frame() follows Quit(), so the farewell and the close have to happen during the quit itself.
TEST_F(SocketManager, QuitSendsDisconnectAndCloses) {
    ScriptedWebSocket& socket = Open();
    engine.Quit();
    EXPECT_EQ(socket.Sent(),
              (std::vector<std::string>{R"({"action":"disconnect","chatWindowId":"","message":""})"}));
    EXPECT_TRUE(socket.CloseRequested().has_value());
}

// The first manager keeps the instance. A later one removes its whole GameObject and leaves the
// first in place.
TEST_F(SocketManager, OneInstanceWhichResetsWhenItsComponentDies) {
    EXPECT_EQ(WebSocketConnectionManager::Instance(), manager);
    GameObject& other = GameObject::Create("Another chat");
    other.AddComponent<WebSocketConnectionManager>();
    // Turns false once the object is destroyed. The plain reference `other` could not be tested
    // after that.
    Ref<GameObject> otherRef(other);
    Frame();
    EXPECT_FALSE(otherRef) << "a second manager destroys its own object";
    EXPECT_EQ(WebSocketConnectionManager::Instance(), manager);

    // With the holder gone the instance must read as null and not point at the dead component.
    Destroy(manager->gameObject());
    Frame();
    EXPECT_EQ(WebSocketConnectionManager::Instance(), nullptr);
}

}  // namespace
