// The notification queue and listener rules every client shares, driven through
// the scripted socket; and the address parser.
#include <gtest/gtest.h>

#include "platform/headless/scripted_websocket.h"
#include "platform/websocket.h"
#include "websocket/recorder.h"

using namespace Expo::Platform;
using ExpoTest::Recorder;

namespace {

// Peer calls only fill the queue; listeners run inside DispatchMessageQueue.
TEST(WebSocketQueue, NotificationsWaitForDispatchAndKeepArrivalOrder) {
    ScriptedWebSocket socket;
    Recorder recorder(socket);
    ASSERT_TRUE(socket.Connect("ws://chat.example/ws?authToken=abc"));
    socket.PeerOpen();
    socket.PeerMessage("one");
    socket.PeerMessage("two");
    socket.PeerClose(4000, "bye");
    socket.PeerMessage("after close");

    EXPECT_TRUE(recorder.events.empty());
    // Open, two messages and the close make four. The message after the close is dropped on
    // arrival, not at dispatch.
    EXPECT_EQ(socket.QueuedCount(), 4u);
    EXPECT_EQ(socket.DispatchMessageQueue(), 4u);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"open", "message one", "message two", "close 4000 bye"}));
    EXPECT_EQ(socket.DispatchMessageQueue(), 0u);
}

// The returned count is of notifications taken off the queue, not of listeners called, so it is 2
// even with nobody listening.
TEST(WebSocketQueue, DispatchWithoutListenersDrainsTheQueue) {
    ScriptedWebSocket socket;
    ASSERT_TRUE(socket.Connect("ws://h/ws"));
    socket.PeerOpen();
    socket.PeerMessage("x");
    EXPECT_EQ(socket.DispatchMessageQueue(), 2u);
    EXPECT_EQ(socket.QueuedCount(), 0u);
}

// For "a", the first listener removes the second, which is therefore skipped, and adds another,
// which does not hear "a" itself. For "b", the first and the added one run. Once the first is
// dropped, "c" reaches only the added one.
TEST(WebSocketQueue, ListenersChangedWhileRaisingTakeEffectAtOnce) {
    ScriptedWebSocket socket;
    ASSERT_TRUE(socket.Connect("ws://h/ws"));
    std::vector<std::string> calls;
    // Declared ahead of the first listener because its callback captures them by reference.
    Subscription second;
    Subscription added;
    Subscription first = socket.AddMessageListener([&](const std::string& text) {
        calls.push_back("first " + text);
        if (text == "a") {
            second.Reset();  // later in the list: skipped for this very frame
            added = socket.AddMessageListener([&](const std::string& t) { calls.push_back("added " + t); });
        }
    });
    second = socket.AddMessageListener([&](const std::string& text) { calls.push_back("second " + text); });
    socket.PeerOpen();
    socket.PeerMessage("a");
    socket.PeerMessage("b");
    socket.DispatchMessageQueue();
    EXPECT_EQ(calls, (std::vector<std::string>{"first a", "first b", "added b"}));

    first.Reset();  // a dropped subscription hears nothing more
    socket.PeerMessage("c");
    socket.DispatchMessageQueue();
    EXPECT_EQ(calls.back(), "added c");
}

// The first listener frees the socket while it is dispatching. The dispatch must then touch
// nothing of the socket: the late listener does not hear "a", and the queued "b" is not delivered.
// Both subscriptions also outlive the socket, so their destructors have to cope with it being
// gone.
TEST(WebSocketQueue, DestroyingTheSocketInsideAListenerStopsTheDispatch) {
    auto socket = std::make_unique<ScriptedWebSocket>();
    ASSERT_TRUE(socket->Connect("ws://h/ws"));
    std::vector<std::string> calls;
    Subscription destroyer = socket->AddMessageListener([&](const std::string& text) {
        calls.push_back(text);
        socket.reset();
    });
    Subscription late =
        socket->AddMessageListener([&](const std::string& text) { calls.push_back("late " + text); });
    socket->PeerOpen();
    socket->PeerMessage("a");
    socket->PeerMessage("b");
    // The call goes through a plain pointer because the listener empties the owning one during it.
    WebSocket* raw = socket.get();
    raw->DispatchMessageQueue();
    EXPECT_EQ(socket, nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

// Send returns false before Connect, while connecting and after Close, and refused texts do not
// show up in Sent().
TEST(ScriptedWebSocket, SendsOnlyWhileOpen) {
    ScriptedWebSocket socket;
    EXPECT_FALSE(socket.Send("idle"));
    ASSERT_TRUE(socket.Connect("wss://chat.example/ws?authToken=abc"));
    EXPECT_EQ(socket.Url(), "wss://chat.example/ws?authToken=abc");
    EXPECT_FALSE(socket.Send("connecting"));
    socket.PeerOpen();
    EXPECT_TRUE(socket.Send("open"));
    socket.Close(1000, "bye");
    EXPECT_FALSE(socket.Send("closed"));
    EXPECT_EQ(socket.Sent(), std::vector<std::string>{"open"});
    ASSERT_TRUE(socket.CloseRequested());
    EXPECT_EQ(socket.CloseRequested()->code, 1000);

    // Listeners are looked up at dispatch, not when a notification is queued, so a recorder
    // attached this late still gets the open and the close.
    Recorder recorder(socket);
    socket.DispatchMessageQueue();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close 1000 bye"}));
}

// However the connection ends, exactly one close is reported, and it comes last. A peer error adds
// an "error" before a close with 1006.
TEST(ScriptedWebSocket, EndsWithOneCloseWhicheverWayItEnds) {
    struct Case {
        const char* name;
        std::function<void(ScriptedWebSocket&)> end;
        // The recorder writes code, space, reason, so an empty reason leaves a trailing space, as
        // in "close 1006 ".
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"peer error", [](ScriptedWebSocket& s) { s.PeerError("lost"); }, {"open", "error", "close 1006 "}},
        {"peer close", [](ScriptedWebSocket& s) { s.PeerClose(1001, "away"); }, {"open", "close 1001 away"}},
        {"own close", [](ScriptedWebSocket& s) { s.Close(); }, {"open", "close 1000 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedWebSocket socket;
        Recorder recorder(socket);
        ASSERT_TRUE(socket.Connect("ws://h/ws"));
        socket.PeerOpen();
        c.end(socket);
        // Ending a second time, and closing once more after that, must add no events.
        c.end(socket);
        socket.Close();
        socket.DispatchMessageQueue();
        EXPECT_EQ(recorder.events, c.expected);
        EXPECT_EQ(socket.State(), WebSocketState::Closed);
    }
}

// The pool does not own its sockets; the caller of the factory does.
TEST(ScriptedWebSocket, PoolReachesEachSocketWhileItsOwnerKeepsIt) {
    ScriptedWebSocketPool pool;
    WebSocketFactory factory = pool.Factory();
    EXPECT_EQ(pool.Last(), nullptr);
    auto first = factory();
    auto second = factory();
    EXPECT_EQ(pool.Created(), 2u);
    EXPECT_EQ(pool.At(0), first.get());
    EXPECT_EQ(pool.Last(), second.get());
    second.reset();
    // The last slot stays in place after its socket dies, so this gives null and does not fall
    // back to the first socket, which is still alive.
    EXPECT_EQ(pool.Last(), nullptr);
    EXPECT_EQ(pool.At(2), nullptr);
}

// The redacted form drops the query, which can carry a token, and always shows the port. The host
// header leaves out the scheme's default port: 443 vanishes for wss, 8080 stays for ws. A missing
// path becomes "/", even before a query, and a fragment is dropped. IPv6 brackets are removed from
// the host but put back in both printed forms.
TEST(WebSocketUrl, ParsesWsAndWss) {
    struct Case {
        const char* url;
        bool secure;
        const char* host;
        std::uint16_t port;
        const char* target;
        const char* redacted;
        const char* hostHeader;
    };
    const Case cases[] = {
        {"ws://127.0.0.1:8080/ws?authToken=abc", false, "127.0.0.1", 8080, "/ws?authToken=abc",
         "ws://127.0.0.1:8080/ws", "127.0.0.1:8080"},
        {"wss://chat.example.com/ws?authToken=a.b-c", true, "chat.example.com", 443, "/ws?authToken=a.b-c",
         "wss://chat.example.com:443/ws", "chat.example.com"},
        {"WS://Host", false, "Host", 80, "/", "ws://Host:80/", "Host"},
        {"ws://host?authToken=x#frag", false, "host", 80, "/?authToken=x", "ws://host:80/", "host"},
        {"ws://[::1]:9000/p", false, "::1", 9000, "/p", "ws://[::1]:9000/p", "[::1]:9000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto url = ParseWebSocketUrl(c.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->secure, c.secure);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->target, c.target);
        EXPECT_EQ(url->Redacted(), c.redacted);
        EXPECT_EQ(url->HostHeader(), c.hostHeader);
    }
}

// Ports must be whole numbers from 1 to 65535, so an empty port, 0, 65536 and "12ab" all fail.
// User info, an unclosed bracket and a space in the host are refused as well, not trimmed or
// skipped.
TEST(WebSocketUrl, RefusesWhatIsNotAWebSocketAddress) {
    for (const char* url :
         {"", "http://host/ws", "ws://", "ws://:80/", "ws://host:/", "ws://host:0/", "ws://host:65536/",
          "ws://host:12ab/", "ws://user:pw@host/", "ws://[::1/", "ws://ho st/", "wss//host"}) {
        EXPECT_FALSE(ParseWebSocketUrl(url)) << url;
    }
}

TEST(WebSocketNames, CloseCodesAndStatesHaveNames) {
    EXPECT_EQ(WebSocketCloseCodeName(1000), "Normal");
    EXPECT_EQ(WebSocketCloseCodeName(1006), "Abnormal");
    // A code in the application range gets a fallback name, not an empty one.
    EXPECT_EQ(WebSocketCloseCodeName(4000), "Undefined");
    EXPECT_EQ(WebSocketStateName(WebSocketState::Open), "Open");
}

}  // namespace

// Make() returns a usable object even with no factory installed. A bad address makes Connect
// return false and queues nothing; a good one returns true, and the failure arrives through the
// queue as an error and a close, like that of a real connection.
TEST(WebSocketFactory, WithoutAFactoryAConnectionFailsAtOnceAndTheInstalledOneIsUsedUntilPutBack) {
    {
        std::unique_ptr<WebSocket> none = WebSockets::Make();
        Recorder recorder(*none);
        EXPECT_FALSE(none->Connect("http://not-a-socket"));
        ASSERT_TRUE(none->Connect("ws://chat.example/ws"));
        EXPECT_FALSE(none->Send("x"));
        none->DispatchMessageQueue();
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"error", "close 1006 "}));
        EXPECT_EQ(recorder.errors, (std::vector<std::string>{"No WebSocket transport"}));
        EXPECT_EQ(none->State(), WebSocketState::Closed);
    }
    int made = 0;
    {
        WebSockets::ScopedFactory scoped([&made] {
            ++made;
            return std::make_unique<ScriptedWebSocket>();
        });
        // The temporary socket lives until the end of the statement, so the cast pointer is still
        // valid when compared.
        EXPECT_NE(dynamic_cast<ScriptedWebSocket*>(WebSockets::Make().get()), nullptr);
    }
    EXPECT_EQ(dynamic_cast<ScriptedWebSocket*>(WebSockets::Make().get()), nullptr);
    // Still 1: the Make() after the scope ended did not reach the scoped factory.
    EXPECT_EQ(made, 1);
}
