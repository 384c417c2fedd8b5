/*
 * Runs the Beast WebSocket client against local servers, plain and over TLS, and checks which
 * notifications it raises and in what order. A typical test creates a socket, attaches a Recorder
 * before Connect so that nothing is missed, and pumps the socket until the expected entry appears.
 * Network work goes on in the background, but listeners run only when the queue is dispatched, on
 * the thread that dispatches it. A connection that fails or is lost is expected to give "error"
 * and then "close 1006", and a closed socket stays quiet. Destruction is run under a time limit
 * where it could block.
 */
#include "platform/beast/beast_websocket.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

#include "platform/log.h"
#include "websocket/echo_server.h"
#include "websocket/recorder.h"
#include "websocket/test_certificate.h"

using namespace Expo::Platform;
using ExpoTest::EchoServer;
using ExpoTest::PumpUntil;
using ExpoTest::Recorder;
using ExpoTest::WaitUntil;

namespace {

// The port is read from the running server, so tests need no fixed port. The server picks its
// behaviour by the target: "/echo" answers, while others refuse or fall silent.
std::string Url(const EchoServer& server, const std::string& target = "/echo") {
    return "ws://127.0.0.1:" + std::to_string(server.Port()) + target;
}

// Fails loudly instead of hanging when `work` does not return.
void RunBounded(const char* what, std::function<void()> work) {
    // The launch policy matters: a deferred task would not start until get(), and the timed wait
    // below would never see it ready.
    auto done = std::async(std::launch::async, std::move(work));
    if (done.wait_for(std::chrono::seconds(15)) != std::future_status::ready) {
        ADD_FAILURE() << what << " did not return";
        std::fflush(nullptr);
        // Returning is no way out here, because the destructor of a future from std::async waits
        // for the task and would hang as well. _Exit ends the process without running destructors;
        // it does not flush streams, hence the fflush before it.
        std::_Exit(1);
    }
    // Passes on an exception thrown by the work.
    done.get();
}

class BeastWebSocketTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleLevel("off"); }

    // Connects and waits for the first notification, which must be "open" and nothing else. Tests
    // that call this can count on an open socket and on exactly one entry in the recorder.
    void Open(WebSocket& socket, Recorder& recorder, const std::string& url) {
        ASSERT_TRUE(socket.Connect(url));
        ASSERT_TRUE(PumpUntil(socket, [&] { return !recorder.events.empty(); })) << "no open notification";
        ASSERT_EQ(recorder.events, std::vector<std::string>{"open"})
            << testing::PrintToString(recorder.errors);
        ASSERT_EQ(socket.State(), WebSocketState::Open);
    }

    // GoogleTest builds a new fixture for each test, so each has its own server and starts with
    // empty lists of targets and received messages.
    EchoServer server;
};

TEST_F(BeastWebSocketTest, SendsAndReceivesInOrderWithoutLoggingTheQuery) {
    // Created before the socket so that it catches everything logged from the start.
    LogCapture log;
    auto socket = MakeBeastWebSocket();
    Recorder recorder(*socket);
    Open(*socket, recorder, Url(server, "/ws?authToken=s3cr3t-token"));

    for (const char* text : {"alpha", "beta", "burst 3", "gamma"}) {
        EXPECT_TRUE(socket->Send(text));
    }
    // "burst 3" is answered with the three frames "1", "2" and "3" instead of an echo, so four
    // sends bring 1 + 1 + 3 + 1 = 6 messages.
    ASSERT_TRUE(PumpUntil(*socket, [&] { return recorder.Messages().size() == 6; }));
    EXPECT_EQ(recorder.Messages(), (std::vector<std::string>{"alpha", "beta", "1", "2", "3", "gamma"}));
    // The server must receive the whole target, query included. Only the log has to leave the
    // query out.
    EXPECT_EQ(server.Targets(), std::vector<std::string>{"/ws?authToken=s3cr3t-token"});

    // The socket is destroyed before the log is read, so lines written during its shutdown are
    // checked too.
    socket.reset();
    EXPECT_TRUE(log.Contains("/ws")) << log.Joined();
    EXPECT_FALSE(log.Contains("s3cr3t")) << log.Joined();
    EXPECT_FALSE(log.Contains("authToken")) << log.Joined();
}

TEST_F(BeastWebSocketTest, FramesWaitForDispatchAndArriveOnTheDispatchingThread) {
    auto socket = MakeBeastWebSocket();
    Recorder recorder(*socket);
    Open(*socket, recorder, Url(server));

    ASSERT_TRUE(socket->Send("burst 5"));
    // WaitUntil only polls its condition and does not dispatch, so the five frames pile up in the
    // queue. The recorder must still hold nothing but "open".
    ASSERT_TRUE(WaitUntil([&] { return socket->QueuedCount() == 5; })) << "frames never queued";
    EXPECT_EQ(recorder.events.size(), 1u) << "a notification ran outside dispatch";

    // Returns the number of notifications delivered. One call empties the queue, and the call at
    // the end of the test finds 0.
    EXPECT_EQ(socket->DispatchMessageQueue(), 5u);
    EXPECT_EQ(recorder.Messages(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    for (const auto& id : recorder.threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    EXPECT_EQ(socket->DispatchMessageQueue(), 0u);
}

TEST_F(BeastWebSocketTest, SendBeforeOpenSendsNothingAndKeepsNothing) {
    auto socket = MakeBeastWebSocket();
    Recorder recorder(*socket);
    EXPECT_FALSE(socket->Send("idle")) << "sent before Connect";
    ASSERT_TRUE(socket->Connect(Url(server)));
    // Nothing has been dispatched since Connect, so the open notification has not been delivered
    // yet and sending is refused.
    EXPECT_FALSE(socket->Send("early")) << "sent while connecting";
    ASSERT_TRUE(PumpUntil(*socket, [&] { return !recorder.events.empty(); }));
    ASSERT_EQ(socket->State(), WebSocketState::Open);

    ASSERT_TRUE(socket->Send("late"));
    ASSERT_TRUE(PumpUntil(*socket, [&] { return !recorder.Messages().empty(); }));
    EXPECT_EQ(recorder.Messages(), std::vector<std::string>{"late"});
    // The refused texts must not be kept for later: the server has seen only "late", with no
    // "idle" or "early" ahead of it.
    EXPECT_EQ(server.Received(), std::vector<std::string>{"late"});
}

struct CloseCase {
    const char* name;
    const char* serverCommand;  // null: the client closes (the server answers with its code, no reason)
    // The notifications expected after "open", in order.
    std::vector<std::string> tail;
};

class BeastWebSocketCloseTest : public BeastWebSocketTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(BeastWebSocketCloseTest, EndsWithOneCloseNotification) {
    const CloseCase& c = GetParam();
    auto socket = MakeBeastWebSocket();
    Recorder recorder(*socket);
    Open(*socket, recorder, Url(server));

    if (c.serverCommand) {
        ASSERT_TRUE(socket->Send(c.serverCommand));
    } else {
        socket->Close(1000, "done");
        // Sending is refused as soon as Close has been called, even though the close notification
        // has not been delivered yet.
        EXPECT_FALSE(socket->Send("after close"));
    }
    ASSERT_TRUE(PumpUntil(*socket, [&] { return recorder.Closed(); }))
        << testing::PrintToString(recorder.events);
    EXPECT_EQ(socket->State(), WebSocketState::Closed);

    std::vector<std::string> expected{"open"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(recorder.events, expected);

    // Nothing more arrives, even after further calls.
    socket->Close();
    EXPECT_FALSE(socket->Send("x"));
    // Gives the background side time to queue a stray notification, which the dispatch below would
    // then bring into the journal.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    socket->DispatchMessageQueue();
    EXPECT_EQ(recorder.events, expected);
}

// The recorder writes a close as "close", the code and the reason, so an empty reason leaves a
// trailing space. A dropped connection has no close frame to take a code from, and 1006 is the
// code that the WebSocket protocol reserves for that. The last argument names the test instances
// after their case; GoogleTest does not allow spaces there.
INSTANTIATE_TEST_SUITE_P(Ways, BeastWebSocketCloseTest,
                         ::testing::Values(CloseCase{"ClientCloses", nullptr, {"close 1000 "}},
                                           CloseCase{"ServerCloses", "close 4001 bye", {"close 4001 bye"}},
                                           CloseCase{"ConnectionDropped", "drop", {"error", "close 1006 "}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BeastWebSocketTest, FailedConnectionsReportAnErrorThenClose) {
    struct Case {
        std::string url;
        std::string errorFragment;
    };
    // The first case fails at the TCP connect, because nothing listens on that port. The second
    // gets through to HTTP, where the server turns down the upgrade with a 403.
    const std::vector<Case> cases = {
        {"ws://127.0.0.1:" + std::to_string(ExpoTest::ClosedLoopbackPort()) + "/ws", "refused"},
        {Url(server, "/refuse?authToken=x"), "403"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto socket = MakeBeastWebSocket();
        Recorder recorder(*socket);
        // Connect returns true although the attempt will fail. It only tells that the address was
        // accepted and the attempt begun; the outcome comes as notifications.
        ASSERT_TRUE(socket->Connect(c.url));
        ASSERT_TRUE(PumpUntil(*socket, [&] { return recorder.Closed(); }));
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"error", "close 1006 "}));
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_NE(recorder.errors[0].find(c.errorFragment), std::string::npos) << recorder.errors[0];
        EXPECT_EQ(socket->State(), WebSocketState::Closed);
        // Destruction after a failure must not wait for a connection that never came about.
        RunBounded("destroying a failed socket", [&] { socket.reset(); });
    }
}

TEST_F(BeastWebSocketTest, RejectsBadAddressesAndASecondConnect) {
    auto socket = MakeBeastWebSocket();
    // Another scheme, no address, no host, and the ports 0 and 99999, which lie outside 1 to
    // 65535. These are refused by the call itself.
    for (const char* url : {"http://127.0.0.1/ws", "", "ws://", "ws://host:0/", "ws://host:99999/"}) {
        EXPECT_FALSE(socket->Connect(url)) << url;
        // A refused address leaves the socket as it was, which is why the same one can be opened
        // further down.
        EXPECT_EQ(socket->State(), WebSocketState::Idle) << url;
    }
    Recorder recorder(*socket);
    Open(*socket, recorder, Url(server));
    // A socket that is already open refuses another Connect and sends no request: the server has
    // seen one target.
    EXPECT_FALSE(socket->Connect(Url(server)));
    EXPECT_EQ(server.Targets().size(), 1u);
}

TEST_F(BeastWebSocketTest, CloseWhileConnectingAbandonsTheAttempt) {
    // A listener that never accepts: the TCP connect succeeds, the upgrade never completes.
    ExpoTest::SilentListener silent;
    const std::string url = "ws://127.0.0.1:" + std::to_string(silent.Port()) + "/ws";

    auto socket = MakeBeastWebSocket();
    Recorder recorder(*socket);
    ASSERT_TRUE(socket->Connect(url));
    socket->Close();
    ASSERT_TRUE(PumpUntil(*socket, [&] { return recorder.Closed(); }));
    // Giving up by choice is no error, so there is a close but no "error" before it. No close
    // handshake took place, hence 1006.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"close 1006 "});

    // Destroying one still waiting for its upgrade returns and raises nothing.
    auto waiting = MakeBeastWebSocket();
    Recorder waitingRecorder(*waiting);
    ASSERT_TRUE(waiting->Connect(url));
    RunBounded("destroying a connecting socket", [&] { waiting.reset(); });
    // The recorder outlives the socket here, so an event raised during destruction would have been
    // noted.
    EXPECT_TRUE(waitingRecorder.events.empty());
}

TEST_F(BeastWebSocketTest, DestroyingFromAListenerStopsTheDispatch) {
    auto socket = MakeBeastWebSocket();
    Recorder recorder(*socket);
    Open(*socket, recorder, Url(server));
    int seen = 0;
    // Added after the recorder's own listener. The journal holds "1", so the recorder was told of
    // the message before this listener destroyed the socket.
    Subscription destroyer = socket->AddMessageListener([&](const std::string&) {
        ++seen;
        socket.reset();
    });
    ASSERT_TRUE(socket->Send("burst 3"));
    // The listener empties the smart pointer in the middle of the dispatch, so the call is made
    // through a plain pointer taken beforehand. It must not be used once the dispatch has begun to
    // destroy the socket.
    WebSocket* raw = socket.get();
    // All three frames must be waiting before the dispatch starts, or the test would not show that
    // the remaining two are dropped.
    ASSERT_TRUE(WaitUntil([&] { return raw->QueuedCount() == 3; }));
    RunBounded("dispatch that destroys the socket", [&] { raw->DispatchMessageQueue(); });
    // The dispatch has to notice that its socket is gone and stop after the first message, without
    // touching the queue again.
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(socket, nullptr);
    EXPECT_EQ(recorder.Messages(), std::vector<std::string>{"1"});
}

// A peer that stops answering (no frame, no pong) is given up after the idle timeout, while a
// live peer that merely has nothing to say stays connected: the client's pings keep it so.
TEST_F(BeastWebSocketTest, ASilentPeerIsGivenUpAfterTheIdleTimeout) {
    BeastWebSocketOptions options;
    options.idleTimeout = std::chrono::milliseconds(400);

    // Both clients get the same 400 ms timeout and differ only in the target, so the peer's
    // silence alone decides which one is closed.
    auto quiet = MakeBeastWebSocket(options);
    Recorder quietRecorder(*quiet);
    Open(*quiet, quietRecorder, Url(server, "/echo"));
    auto silent = MakeBeastWebSocket(options);
    Recorder silentRecorder(*silent);
    Open(*silent, silentRecorder, Url(server, "/silent"));

    const auto opened = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil(
        *silent, [&] { return silentRecorder.Closed(); }, std::chrono::seconds(5)))
        << "a silent peer was never given up";
    const auto waited = std::chrono::steady_clock::now() - opened;
    // The bound is below 400 ms because the clock is read after the connection opened, when part
    // of the idle time may already have passed.
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_EQ(silentRecorder.events, (std::vector<std::string>{"open", "error", "close 1006 "}));
    ASSERT_FALSE(silentRecorder.errors.empty());
    EXPECT_NE(silentRecorder.errors[0].find("connection lost"), std::string::npos)
        << silentRecorder.errors[0];

    // The quiet connection has lived through more than two idle timeouts by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // This socket has not been dispatched since it opened. A close or error raised in the meantime
    // would still be queued, and this call would bring it out.
    quiet->DispatchMessageQueue();
    EXPECT_EQ(quiet->State(), WebSocketState::Open);
    EXPECT_EQ(quietRecorder.events, std::vector<std::string>{"open"});
    ASSERT_TRUE(quiet->Send("still here"));
    ASSERT_TRUE(PumpUntil(*quiet, [&] { return !quietRecorder.Messages().empty(); }));
    EXPECT_EQ(quietRecorder.Messages(), std::vector<std::string>{"still here"});
}

// The keep-alive timer of a connection the peer has ended must not hold the destructor: the
// client froze for half the idle timeout on its next scene change.
TEST_F(BeastWebSocketTest, DestroyingAClosedConnectionDoesNotWaitForTheKeepAlive) {
    BeastWebSocketOptions options;
    // Far above the 15 s limit of RunBounded, so a destructor that waited for this timer would be
    // caught.
    options.idleTimeout = std::chrono::seconds(60);  // a ping would be due after 30 s
    // Both endings by the peer are covered: an orderly close with a code, and a connection cut
    // without one.
    for (const char* ending : {"close 1000 bye", "drop"}) {
        SCOPED_TRACE(ending);
        auto socket = MakeBeastWebSocket(options);
        Recorder recorder(*socket);
        Open(*socket, recorder, Url(server, "/echo"));
        ASSERT_TRUE(socket->Send(ending));
        // The ending has to be seen by the client first; destroying a connection that is still
        // open would be a different case.
        ASSERT_TRUE(PumpUntil(*socket, [&] { return recorder.Closed(); })) << "the peer's ending never came";
        RunBounded("destroying a closed connection", [&] { socket.reset(); });
    }
}

TEST_F(BeastWebSocketTest, ClientsMadeWithoutOptionsUseTheProcessDefaults) {
    // The defaults belong to the whole process, so they are kept here and put back for the tests
    // that follow.
    const BeastWebSocketOptions saved = DefaultBeastWebSocketOptions();
    BeastWebSocketOptions defaults;
    defaults.idleTimeout = std::chrono::milliseconds(300);
    SetDefaultBeastWebSocketOptions(defaults);
    auto socket = MakeBeastWebSocket();
    // Put back before the socket connects. The short timeout must therefore have been taken over
    // when the socket was made, and a later failed assertion cannot leave the changed defaults
    // behind.
    SetDefaultBeastWebSocketOptions(saved);
    Recorder recorder(*socket);
    Open(*socket, recorder, Url(server, "/silent"));
    // A close within 5 s shows that the 300 ms setting is in force, since the peer on "/silent"
    // would otherwise keep the client waiting for the timeout it had before.
    EXPECT_TRUE(PumpUntil(
        *socket, [&] { return recorder.Closed(); }, std::chrono::seconds(5)));
}

// There is no shared server here, because each test needs one with its own certificate.
class BeastWebSocketTlsTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleLevel("off"); }

    // The host is a parameter because the certificate is checked against it. It must be a name
    // that resolves to this machine.
    static std::string Url(const EchoServer& server, const char* host) {
        return std::string("wss://") + host + ":" + std::to_string(server.Port()) + "/ws?authToken=t";
    }
};

TEST_F(BeastWebSocketTlsTest, TrustedCertificateOpensWithServerName) {
    const ExpoTest::TestCertificate cert = ExpoTest::MakeLocalhostCertificate();
    // Declared before the server, which is given its address, so it outlives the server.
    const ExpoTest::EchoServerTls tls{cert.certificatePem, cert.privateKeyPem};
    EchoServer server(&tls);

    BeastWebSocketOptions options;
    // The server's certificate is handed over as its own authority, which is enough for the client
    // to accept it.
    options.extraCertificateAuthorityPem = cert.certificatePem;
    auto socket = MakeBeastWebSocket(options);
    Recorder recorder(*socket);
    ASSERT_TRUE(socket->Connect(Url(server, "localhost")));
    ASSERT_TRUE(PumpUntil(*socket, [&] { return !recorder.events.empty(); }));
    ASSERT_EQ(recorder.events, std::vector<std::string>{"open"}) << testing::PrintToString(recorder.errors);
    ASSERT_TRUE(socket->Send("over tls"));
    ASSERT_TRUE(PumpUntil(*socket, [&] { return !recorder.Messages().empty(); }));
    EXPECT_EQ(recorder.Messages(), std::vector<std::string>{"over tls"});
    // The client must send the host name in the TLS handshake (SNI), so that a server with several
    // certificates can choose the right one.
    EXPECT_EQ(server.ServerNames(), std::vector<std::string>{"localhost"});
}

// A bundle file named in the settings replaces the system store: what it holds is trusted,
// and nothing else is.
TEST_F(BeastWebSocketTlsTest, ACaBundleFileIsTheOnlyTrust) {
    const ExpoTest::TestCertificate cert = ExpoTest::MakeLocalhostCertificate();
    // Made for the same host name but with its own key. The second pass can therefore fail only
    // because the authority is wrong, not because of the name.
    const ExpoTest::TestCertificate other = ExpoTest::MakeLocalhostCertificate();
    const ExpoTest::EchoServerTls tls{cert.certificatePem, cert.privateKeyPem};
    EchoServer server(&tls);
    // The process id keeps test processes that run at the same time from writing to the same file.
    const std::string bundle =
        ::testing::TempDir() + "/expo-ca-bundle-" + std::to_string(::getpid()) + ".pem";
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "the server's authority" : "another authority");
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before a client reads it. The second pass overwrites the first bundle.
        std::ofstream(bundle) << (right ? cert.certificatePem : other.certificatePem);
        BeastWebSocketOptions options;
        options.caBundleFile = bundle;
        auto socket = MakeBeastWebSocket(options);
        Recorder recorder(*socket);
        ASSERT_TRUE(socket->Connect(Url(server, "localhost")));
        // Stops at the first notification, whichever it is. In the refused case that may be the
        // error alone, so the close is waited for separately below.
        ASSERT_TRUE(PumpUntil(*socket, [&] { return !recorder.events.empty(); }));
        if (right) {
            EXPECT_EQ(recorder.events, std::vector<std::string>{"open"})
                << testing::PrintToString(recorder.errors);
        } else {
            ASSERT_TRUE(PumpUntil(*socket, [&] { return recorder.Closed(); }));
            EXPECT_EQ(recorder.events, (std::vector<std::string>{"error", "close 1006 "}));
        }
    }
    std::remove(bundle.c_str());
}

TEST_F(BeastWebSocketTlsTest, UntrustedOrMismatchedCertificateIsRefused) {
    struct Case {
        const char* name;
        std::string subjectAltNames;
        bool trusted;
    };
    // Each case breaks one rule only. The first certificate has the right names but no known
    // authority; the second has its authority accepted but names another host than the "localhost"
    // being connected to.
    const std::vector<Case> cases = {
        {"self-signed, not trusted", "DNS:localhost,IP:127.0.0.1", false},
        {"trusted, other host name", "DNS:other.example", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExpoTest::TestCertificate cert = ExpoTest::MakeCertificate(c.subjectAltNames);
        const ExpoTest::EchoServerTls tls{cert.certificatePem, cert.privateKeyPem};
        EchoServer server(&tls);
        BeastWebSocketOptions options;
        if (c.trusted) {
            options.extraCertificateAuthorityPem = cert.certificatePem;
        }
        auto socket = MakeBeastWebSocket(options);
        Recorder recorder(*socket);
        ASSERT_TRUE(socket->Connect(Url(server, "localhost")));
        ASSERT_TRUE(PumpUntil(*socket, [&] { return recorder.Closed(); }));
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"error", "close 1006 "}));
        // Guards the access to the first error below, which would be out of bounds on an empty
        // list.
        ASSERT_FALSE(recorder.errors.empty());
        EXPECT_NE(recorder.errors[0].find("TLS"), std::string::npos) << recorder.errors[0];
        // The refusal must come during the handshake, before any message has reached the server.
        EXPECT_TRUE(server.Received().empty());
    }
}

}  // namespace
