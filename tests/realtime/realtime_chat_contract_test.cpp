// One contract for the room chat: the in-process double and the Colyseus
// adapter against the real service, the same cases for both.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/beast/beast_websocket.h"
#include "platform/colyseus/colyseus_chat.h"
#include "platform/curl/curl_http.h"
#include "platform/headless/local_chat.h"
#include "realtime/realtime_test_support.h"
#include "support/realtime_server.h"

namespace {

using namespace Expo::Platform;
using namespace RealtimeTests;

// A chat client with its events in a journal; raising outside Poll() fails the test.
struct Chatter {
    Chatter(Engine& engine, std::shared_ptr<RealtimeChatService> s) : chat(std::move(s)) {
        // The flag is up just while Poll() runs, which lets Note tell where an event came from.
        // One raised straight out of a call such as PublishMessage would be counted in
        // outsidePoll.
        io = engine.AddIoSource(
            [this] {
                polling = true;
                chat->Poll();
                polling = false;
            },
            [this] { return chat->Busy(); });
        chat->SetGameVersion("1");
        auto& e = chat->events();
        subs.push_back(e.connected.Subscribe([this] { Note("connected"); }));
        subs.push_back(
            e.subscribed.Subscribe([this](const std::string& c, const std::vector<ChatMessage>& h) {
                // The history is appended to the entry as sender:text pairs, oldest first as
                // delivered. With an empty history the entry is just "subscribed" and the channel
                // name, which the first test relies on.
                std::string all;
                for (const auto& m : h) {
                    all += " " + m.sender + ":" + m.message;
                }
                Note("subscribed " + c + all);
            }));
        subs.push_back(e.unsubscribed.Subscribe([this](const std::string& c) { Note("unsubscribed " + c); }));
        subs.push_back(e.message.Subscribe([this](const std::string& c, const ChatMessage& m) {
            Note("message " + c + " " + m.sender + ":" + m.message);
        }));
        // The first name is the conversation, the second the sender. They differ for the sender's
        // own echo, which is filed under the addressee.
        subs.push_back(e.privateMessage.Subscribe([this](const std::string& c, const ChatMessage& m) {
            Note("private " + c + " " + m.sender + ":" + m.message);
        }));
        subs.push_back(e.privateFailed.Subscribe(
            [this](const std::string& to, const std::string& m) { Note("privateFailed " + to + " " + m); }));
        subs.push_back(e.statusUpdate.Subscribe([this](const std::string& u, int s, const std::string& m) {
            Note("status " + u + " " + std::to_string(s) + " " + m);
        }));
        subs.push_back(e.disconnected.Subscribe([this](DisconnectCause c) {
            Note(c == DisconnectCause::DisconnectByClientLogic   ? "disconnected by client"
                 : c == DisconnectCause::ExceptionOnConnect      ? "disconnected unreachable"
                 : c == DisconnectCause::DisconnectByServerLogic ? "disconnected refused"
                                                                 : "disconnected other");
        }));
    }
    // The count is checked on destruction, so it covers events from the whole life of the client,
    // including those a test does not look at.
    ~Chatter() { EXPECT_EQ(outsidePoll, 0); }
    void Note(std::string entry) {
        outsidePoll += polling ? 0 : 1;
        log.push_back(std::move(entry));
    }
    // Matches a whole entry at any position, so it shows that something arrived but not in which
    // order.
    bool Has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    std::string Journal() const {
        std::string all;
        for (const auto& e : log) {
            all += "[" + e + "]";
        }
        return all;
    }

    std::shared_ptr<RealtimeChatService> chat;
    Subscription io;
    std::vector<Subscription> subs;
    std::vector<std::string> log;
    bool polling = false;
    int outsidePoll = 0;
};

// ChatContract uses a backend through Unavailable, Start, Make and MakeUnreachable alone. Another
// chat implementation can join the contract by offering these four and being added to
// ChatBackends.
class InProcessChat {
public:
    // An empty text means that the backend can run; otherwise it holds the reason shown when the
    // test is skipped.
    static std::string Unavailable() { return {}; }
    bool Start() { return true; }
    std::shared_ptr<RealtimeChatService> Make() { return std::make_shared<LocalChatService>(m_hub); }
    std::shared_ptr<RealtimeChatService> MakeUnreachable() {
        auto c = std::make_shared<LocalChatService>(m_hub);
        c->SetReachable(false);
        return c;
    }

private:
    // Services made by one backend share this hub, which is how they reach each other. The backend
    // is a member of the fixture, so each test starts with a new hub without names or history.
    std::shared_ptr<LocalChatHub> m_hub = std::make_shared<LocalChatHub>();
};

class ColyseusChat {
public:
    static std::string Unavailable() { return TestSupport::RealtimeServer::Unavailable(); }
    bool Start() { return m_server.Start(); }
    // The address is read from the server when a client is made, so Start has to come first; SetUp
    // sees to that.
    std::shared_ptr<RealtimeChatService> Make() { return Make(m_server.Url()); }
    // Port 1 on the local machine normally has no listener, so the connection fails without
    // leaving the host.
    std::shared_ptr<RealtimeChatService> MakeUnreachable() { return Make("http://127.0.0.1:1"); }

private:
    std::shared_ptr<RealtimeChatService> Make(const std::string& url) {
        return std::make_shared<ColyseusChatService>(
            ColyseusChatOptions{url, m_http, [] { return MakeBeastWebSocket(); }});
    }
    TestSupport::RealtimeServer m_server;
    std::shared_ptr<HttpTransport> m_http = std::make_shared<CurlHttpTransport>();
};

template <class Backend>
class ChatContract : public RealtimeFixture {
protected:
    void SetUp() override {
        // A backend that cannot run here skips the test, while one that should run but does not
        // start fails it. Either way the test body is not entered.
        if (const std::string why = Backend::Unavailable(); !why.empty()) {
            GTEST_SKIP() << "the realtime service cannot run: " << why;
        }
        ASSERT_TRUE(backend.Start()) << "the realtime service did not start";
    }
    // The client is built on the heap because its handlers capture its address, which must not
    // change when it is handed to the test. The checks are EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    std::unique_ptr<Chatter> Connected(const std::string& name) {
        auto c = std::make_unique<Chatter>(engine, backend.Make());
        EXPECT_TRUE(c->chat->Connect(name));
        EXPECT_TRUE(RunUntil([&] { return !c->log.empty(); })) << name;
        EXPECT_EQ(c->log.back(), "connected") << c->Journal();
        return c;
    }
    Backend backend;
};

using ChatBackends = testing::Types<InProcessChat, ColyseusChat>;
class ChatBackendNames {
public:
    template <class T>
    static std::string GetName(int) {
        // The name replaces the type's index in the test name, so a failure shows which backend it
        // belongs to.
        return std::is_same_v<T, InProcessChat> ? "InProcess" : "Colyseus";
    }
};
TYPED_TEST_SUITE(ChatContract, ChatBackends, ChatBackendNames);

TYPED_TEST(ChatContract, PublicChannelsDeliverToSubscribersAndKeepABoundedHistory) {
    // The fixture is a dependent base class in a typed test, so its members are found only through
    // this->.
    auto ada = this->Connected("Ada//@-//1");
    ASSERT_TRUE(ada->chat->Subscribe({"Zelvo 2020"}, -1));
    ASSERT_TRUE(this->RunUntil([&] { return ada->Has("subscribed Zelvo 2020"); })) << ada->Journal();
    for (const char* text : {"one", "two", "three"}) {
        ASSERT_TRUE(ada->chat->PublishMessage("Zelvo 2020", text));
    }
    ASSERT_TRUE(this->RunUntil([&] { return ada->Has("message Zelvo 2020 Ada//@-//1:three"); }));

    auto bo = this->Connected("Bo//@-//2");
    ASSERT_TRUE(bo->chat->Subscribe({"Zelvo 2020"}, 2));
    // The first entry is "connected", so the second is the answer to the subscription. Of the
    // three messages published, the limit of 2 keeps "two" and "three".
    ASSERT_TRUE(this->RunUntil([&] { return bo->log.size() == 2; })) << bo->Journal();
    EXPECT_EQ(bo->log[1], "subscribed Zelvo 2020 Ada//@-//1:two Ada//@-//1:three");
    bo->chat->PublishMessage("Zelvo 2020", "hi");
    ASSERT_TRUE(this->RunUntil([&] { return ada->Has("message Zelvo 2020 Bo//@-//2:hi"); }));
    ASSERT_TRUE(this->RunUntil([&] { return bo->Has("message Zelvo 2020 Bo//@-//2:hi"); }));
    ASSERT_NE(bo->chat->Messages("Zelvo 2020"), nullptr);
    // The local list goes on from the history: two old messages plus Bo's own "hi" make three.
    // After unsubscribing the list is gone and Messages returns null.
    EXPECT_EQ(bo->chat->Messages("Zelvo 2020")->size(), 3u);

    ASSERT_TRUE(bo->chat->Unsubscribe({"Zelvo 2020"}));
    ASSERT_TRUE(this->RunUntil([&] { return bo->Has("unsubscribed Zelvo 2020"); }));
    EXPECT_EQ(bo->chat->Messages("Zelvo 2020"), nullptr);
    ada->chat->PublishMessage("Zelvo 2020", "after");
    // Ada's own copy is awaited first, which proves that the message went out. The ten extra
    // frames then give a stray copy for Bo time to show up.
    ASSERT_TRUE(this->RunUntil([&] { return ada->Has("message Zelvo 2020 Ada//@-//1:after"); }));
    this->Frames(10);
    EXPECT_FALSE(bo->Has("message Zelvo 2020 Ada//@-//1:after"));
}

TYPED_TEST(ChatContract, PrivateMessagesAreFiledUnderThePeerAndEchoedToTheSender) {
    auto ada = this->Connected("Ada//@-//1");
    auto bo = this->Connected("Bo//@-//2");
    ASSERT_TRUE(ada->chat->SendPrivateMessage("Bo//@-//2", "hello"));
    // Both sides file the message under the other person: Bo finds it under Ada, the sender, and
    // Ada finds her echo under Bo, the addressee.
    ASSERT_TRUE(this->RunUntil([&] { return bo->Has("private Ada//@-//1 Ada//@-//1:hello"); }))
        << bo->Journal();
    ASSERT_TRUE(this->RunUntil([&] { return ada->Has("private Bo//@-//2 Ada//@-//1:hello"); }))
        << ada->Journal();
    bo->chat->SendPrivateMessage("Ada//@-//1", "hey");
    ASSERT_TRUE(this->RunUntil([&] { return ada->Has("private Bo//@-//2 Bo//@-//2:hey"); }));
    // One conversation holds both directions in order, looked up by the peer's name: Ada's "hello"
    // first, then Bo's "hey".
    const std::vector<ChatMessage>* conversation = ada->chat->Messages("Bo//@-//2");
    ASSERT_NE(conversation, nullptr);
    ASSERT_EQ(conversation->size(), 2u);
    EXPECT_EQ((*conversation)[0].sender, "Ada//@-//1");
    EXPECT_EQ((*conversation)[1].message, "hey");

    ada->chat->SendPrivateMessage("Nobody//@-//9", "anyone?");
    // The failure hands back the addressee and the text, so a caller can show which message was
    // not delivered.
    ASSERT_TRUE(this->RunUntil([&] { return ada->Has("privateFailed Nobody//@-//9 anyone?"); }));
    bo->chat->SetOnlineStatus(2, "busy");
    // Ada gets Bo's status although this test makes no request for it beyond the messages the two
    // exchanged.
    ASSERT_TRUE(this->RunUntil([&] { return ada->Has("status Bo//@-//2 2 busy"); })) << ada->Journal();
}

TYPED_TEST(ChatContract, ANameHeldByAConnectionIsRefusedAndDisconnectsReportTheirCause) {
    auto ada = this->Connected("Ada//@-//1");
    Chatter twin(this->engine, this->backend.Make());
    ASSERT_TRUE(twin.chat->Connect("Ada//@-//1"));
    ASSERT_TRUE(this->RunUntil([&] { return !twin.log.empty(); }));
    // Connect itself returns true and the refusal follows as an event. It must be the sole entry,
    // with no "connected" before it, and the client that already holds the name stays connected.
    EXPECT_EQ(twin.log, (std::vector<std::string>{"disconnected refused"}));
    EXPECT_TRUE(ada->chat->IsConnected());

    Chatter off(this->engine, this->backend.MakeUnreachable());
    ASSERT_TRUE(off.chat->Connect("Off//@-//3"));
    ASSERT_TRUE(this->RunUntil([&] { return !off.log.empty(); }));
    EXPECT_EQ(off.log, (std::vector<std::string>{"disconnected unreachable"}));

    ada->chat->Disconnect();
    // The name is used again below, so the disconnect has to be seen through first; while a
    // connection holds the name, a second one is refused like the twin above.
    ASSERT_TRUE(this->RunUntil([&] { return ada->log.back() == "disconnected by client"; }))
        << ada->Journal();
    EXPECT_FALSE(ada->chat->IsConnected());
    // The name is free again.
    auto again = this->Connected("Ada//@-//1");
    EXPECT_TRUE(again->chat->IsConnected());
}

}  // namespace
