// The push service end to end over loopback: the relay hands out a token, the
// client keeps it across reconnects, and messages reach the device live or after
// it comes back.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/beast/beast_websocket.h"
#include "platform/curl/curl_http.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/relay/relay_push.h"
#include "push/push_relay.h"

namespace {

using namespace Expo::Platform;
using Expo::Services::Push::PushRelay;
using Expo::Services::Push::PushRelayOptions;
using Expo::Services::Push::RelayNotificationText;

// Pumps the client until `done` holds; false after a bound of real time.
bool PumpUntil(PushMessaging& push, const std::function<bool()>& done) {
    // A steady clock keeps the bound correct if the system time changes. The condition is tested
    // before the deadline, so one that already holds returns true without a poll.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        push.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs a real relay and a real client over loopback sockets. The listeners append to `tokens` and
// `messages`, which the tests read between polls. Both lists keep growing during a test, so they
// also show whether something was raised twice.
class PushRelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        PushRelayOptions options;
        options.serverKey = "relay-test-key";
        relay = std::make_unique<PushRelay>(options);
        // Start returns the port it listens on; 0 means failure, and no test can run without the
        // relay.
        ASSERT_NE(relay->Start(), 0);
    }

    // Needs a started relay, because the socket address is read here. The listeners hold `this`,
    // so a client must not outlive the fixture; the tests keep it in a local variable.
    std::unique_ptr<RelayPushMessaging> MakeClient() {
        RelayPushOptions options;
        options.relayUrl = relay->SocketUrl();
        options.sockets = [] { return MakeBeastWebSocket(); };
        // A short delay, so that the reconnect test stays far inside the ten-second bound of
        // PumpUntil.
        options.reconnectDelay = std::chrono::milliseconds(50);
        auto client = std::make_unique<RelayPushMessaging>(options);
        client->TokenReceived.AddListener(
            [this](PushMessaging*, const PushTokenReceivedEventArgs& e) { tokens.push_back(e.Token); });
        client->MessageReceived.AddListener(
            [this](PushMessaging*, const PushMessageReceivedEventArgs& e) { messages.push_back(e.Message); });
        return client;
    }

    // Starts the client and waits for its token.
    std::string Register(RelayPushMessaging& client) {
        std::vector<PushDependencyStatus> statuses;
        client.CheckAndFixDependenciesAsync([&](PushDependencyStatus s) { statuses.push_back(s); });
        // Counting from here means that a token from an earlier registration cannot end the wait.
        // The connection is awaited too, as callers send to the device straight away.
        const std::size_t before = tokens.size();
        EXPECT_TRUE(PumpUntil(client, [&] { return tokens.size() > before && client.Connected(); }));
        EXPECT_EQ(statuses, std::vector<PushDependencyStatus>{PushDependencyStatus::Available});
        // The checks above do not stop a test, so a failed registration returns an empty string
        // for the caller to assert on.
        return tokens.empty() ? std::string() : tokens.back();
    }

    std::unique_ptr<PushRelay> relay;
    std::vector<std::string> tokens;
    std::vector<PushMessage> messages;
};

TEST_F(PushRelayTest, DeliversMessagesToTheRegisteredDeviceAndNeverLogsItsToken) {
    // Capturing starts before registration, so the lines written while the token is handed out are
    // searched as well.
    LogCapture log;
    auto client = MakeClient();
    const std::string token = Register(*client);
    ASSERT_FALSE(token.empty());

    bool delivered = false;
    ASSERT_TRUE(
        relay->Send(token, "expo-backend", RelayNotificationText{"Reminder", "Keynote at 10"}, &delivered));
    EXPECT_TRUE(delivered);
    // A message without a notification part must still arrive, with that part absent and not
    // merely empty.
    ASSERT_TRUE(relay->Send(token, "expo-backend", std::nullopt));
    // Waiting for both messages also makes the indexing below valid.
    ASSERT_TRUE(PumpUntil(*client, [&] { return messages.size() == 2; }));
    EXPECT_EQ(messages[0].From, "expo-backend");
    ASSERT_TRUE(messages[0].Notification.has_value());
    EXPECT_EQ(messages[0].Notification->Body, "Keynote at 10");
    EXPECT_EQ(messages[0].Notification->Title, "Reminder");
    EXPECT_FALSE(messages[1].Notification.has_value());
    EXPECT_NE(messages[0].MessageId, messages[1].MessageId);

    // A token the relay never gave out is refused, unlike one whose device is just offline, for
    // which Send succeeds and the message waits.
    EXPECT_FALSE(relay->Send("never-issued", "x", RelayNotificationText{"", "lost"}));
    EXPECT_FALSE(log.Contains(token));
}

TEST_F(PushRelayTest, AReconnectingDeviceKeepsItsTokenAndGetsWhatWaitedForIt) {
    auto client = MakeClient();
    const std::string token = Register(*client);
    ASSERT_FALSE(token.empty());

    relay->Stop();  // the connection drops; the relay's state stays
    ASSERT_TRUE(PumpUntil(*client, [&] { return !client->Connected(); }));
    // Starts as true so that the check below passes only if Send itself writes false.
    bool delivered = true;
    // Send returns whether the relay accepted the message; `delivered` tells whether it went out
    // at once. For an absent device the first is true and the second false.
    ASSERT_TRUE(relay->Send(token, "expo-backend", RelayNotificationText{"", "first"}, &delivered));
    EXPECT_FALSE(delivered);
    ASSERT_TRUE(relay->Send(token, "expo-backend", RelayNotificationText{"", "second"}));

    ASSERT_NE(relay->Start(), 0);  // back on the same port
    // The client is not told to reconnect. Polling alone has to bring it back once its retry delay
    // is over.
    ASSERT_TRUE(PumpUntil(*client, [&] { return client->Connected(); }));
    ASSERT_TRUE(PumpUntil(*client, [&] { return messages.size() == 2; }));
    EXPECT_EQ(messages[0].Notification->Body, "first");
    EXPECT_EQ(messages[1].Notification->Body, "second");
    EXPECT_EQ(tokens.size(), 1u) << "the token stayed the same, so it was not raised again";
}

TEST_F(PushRelayTest, HttpSendNeedsTheServerKeyAndAKnownToken) {
    auto client = MakeClient();
    const std::string token = Register(*client);
    CurlHttpTransport http;

    struct Case {
        std::string authorization;
        std::string body;
        long status;
    };
    // The token is spliced between two raw strings, since this body must address the device
    // registered above.
    const std::string good =
        R"({"to":")" + token + R"(","from":"backend","notification":{"title":"T","body":"B"}})";
    // Each refused row has one thing wrong: a missing or wrong key with a good body gives 401, a
    // right key with an unknown token 404, and a right key with an unreadable body 400. Only the
    // last row may reach the device.
    const std::vector<Case> cases = {
        {"", good, 401},
        {"key=wrong", good, 401},
        {"key=relay-test-key", R"({"to":"unknown","from":"b"})", 404},
        {"key=relay-test-key", "not json", 400},
        {"key=relay-test-key", good, 200},
    };
    for (const Case& c : cases) {
        HttpRequest request =
            HttpRequest::Post(relay->HttpUrl() + "/send", RawBody("application/json", c.body));
        // An empty value leaves the header out altogether, so the first row tests a request with
        // no authorization.
        if (!c.authorization.empty()) {
            request.SetHeader("Authorization", c.authorization);
        }
        std::optional<HttpResponse> response;
        http.Send(request, [&](HttpResponse r) { response = std::move(r); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The reply callback runs as the transport is polled, so the loop must keep polling.
        // Waiting for activity between polls avoids spinning.
        while (!response && std::chrono::steady_clock::now() < deadline) {
            http.Poll();
            http.WaitForActivity(20);
        }
        ASSERT_TRUE(response.has_value()) << c.authorization << " " << c.body;
        EXPECT_EQ(response->status, c.status) << c.authorization << " " << c.body;
    }
    // One good post out of five must give exactly one message. A refused post that still got
    // through would raise the count or show up as the wrong body.
    ASSERT_TRUE(PumpUntil(*client, [&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0].Notification->Body, "B");
}

// A client that sends half a request and waits must not hold the relay's stop up
// until the request times out.
TEST_F(PushRelayTest, StopClosesAConnectionInTheMiddleOfARequest) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(relay->Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The header promises 100 body bytes and only one follows, so the relay is left waiting for
    // the other 99.
    const std::string half = "POST /send HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{";
    ASSERT_EQ(::send(fd, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the relay is reading it now
    // Stop runs on another thread so that a hang becomes a failed check after ten seconds instead
    // of blocking the whole test run.
    auto stopped = std::async(std::launch::async, [this] { relay->Stop(); });
    // Read before the socket is closed, because closing it would itself end the half-finished
    // request and hide a Stop that had been waiting for it.
    const bool done = stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    ::close(fd);
    // Stop must have returned before the fixture destroys the relay, even when the bound was
    // exceeded.
    stopped.wait();
    EXPECT_TRUE(done) << "the relay waited for the unfinished request";
}

TEST(RelayPushMessaging, ReportsMissingOrInvalidRelayAddresses) {
    struct Case {
        std::string url;
        bool withSockets;
        PushDependencyStatus expected;
    };
    // An empty address and an absent socket factory both count as missing, even when the other is
    // present. An http address is present but has the wrong scheme, so it is invalid.
    const std::vector<Case> cases = {
        {"", true, PushDependencyStatus::UnavailableMissing},
        {"ws://127.0.0.1:1", false, PushDependencyStatus::UnavailableMissing},
        {"http://127.0.0.1:1", true, PushDependencyStatus::UnavailableInvalid},
    };
    for (const Case& c : cases) {
        RelayPushOptions options;
        options.relayUrl = c.url;
        if (c.withSockets) {
            options.sockets = [] { return MakeBeastWebSocket(); };
        }
        RelayPushMessaging client(options);
        std::vector<PushDependencyStatus> statuses;
        client.CheckAndFixDependenciesAsync([&](PushDependencyStatus s) { statuses.push_back(s); });
        EXPECT_TRUE(statuses.empty()) << "the answer comes from Poll, never inside the call";
        client.Poll();
        EXPECT_EQ(statuses, std::vector<PushDependencyStatus>{c.expected}) << c.url;
        // A set-up that fails the check must not even try to connect.
        EXPECT_EQ(client.Connections(), 0);
    }
}

}  // namespace
