// One contract for every realtime multiplayer service: the in-process double
// and the Colyseus adapter against the real service (started on a free port).
// Each case runs against both; the double must behave as the service does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/beast/beast_websocket.h"
#include "platform/colyseus/colyseus_realtime.h"
#include "platform/colyseus/colyseus_room.h"
#include "platform/curl/curl_http.h"
#include "platform/engine.h"
#include "platform/headless/local_realtime.h"
#include "platform/voice_transport.h"
#include "realtime/realtime_test_support.h"
#include "support/realtime_server.h"

namespace {

using namespace Expo::Platform;
using namespace RealtimeTests;

// ---- Backends: how a test gets clients and stops the service.

class InProcess {
public:
    // A reason given here makes SetUp skip the case; the in-process double has none to give.
    static std::string Unavailable() { return {}; }
    bool Start() { return true; }
    // Each client gets its own service, but they all share this backend's hub, which is what lets
    // them find each other's rooms.
    std::shared_ptr<RealtimeService> MakeClient() { return std::make_shared<LocalRealtimeService>(m_hub); }
    // The client is made unreachable before anyone connects it. ConnectUsingSettings must still
    // accept the request, and the failure arrives later as a disconnected event.
    std::shared_ptr<RealtimeService> MakeUnreachableClient() {
        auto client = std::make_shared<LocalRealtimeService>(m_hub);
        client->SetReachable(false);
        return client;
    }
    // There is no process to stop, so the loss is played out client by client with the cause the
    // contract expects. The cast holds because every service of this backend comes from its two
    // Make functions; a client of another backend must not be passed in.
    void StopService(const std::vector<Client*>& clients) {
        for (Client* c : clients) {
            static_cast<LocalRealtimeService&>(*c->service).DropConnection(DisconnectCause::ServerTimeout);
        }
    }

private:
    // One hub per backend object, and so per case, because gtest builds a new fixture for each
    // test. Rooms do not carry over.
    std::shared_ptr<LocalRealtimeHub> m_hub = std::make_shared<LocalRealtimeHub>();
};

class Colyseus {
public:
    static std::string Unavailable() { return TestSupport::RealtimeServer::Unavailable(); }
    bool Start() { return m_server.Start(); }
    std::shared_ptr<RealtimeService> MakeClient() { return Make(m_server.Url()); }
    // Nothing is expected to listen on this endpoint, so the connect has to fail even though SetUp
    // has started the real server.
    std::shared_ptr<RealtimeService> MakeUnreachableClient() { return Make("http://127.0.0.1:1"); }
    // The list goes unused: the clients are told nothing and must notice the loss themselves while
    // the engine polls them.
    void StopService(const std::vector<Client*>&) { m_server.Kill(); }

private:
    // Clients of one backend share the HTTP transport, while the factory makes a new web socket
    // each time it is called.
    std::shared_ptr<RealtimeService> Make(const std::string& url) {
        return std::make_shared<ColyseusRealtimeService>(
            ColyseusRealtimeOptions{url, m_http, [] { return MakeBeastWebSocket(); }});
    }
    TestSupport::RealtimeServer m_server;
    std::shared_ptr<HttpTransport> m_http = std::make_shared<CurlHttpTransport>();
};

template <class Backend>
class RealtimeContract : public RealtimeFixture {
protected:
    // A skip or a failed assertion here keeps gtest from running the case body, so the cases can
    // take a started backend for granted.
    void SetUp() override {
        if (const std::string why = Backend::Unavailable(); !why.empty()) {
            GTEST_SKIP() << "the realtime service cannot run: " << why;
        }
        ASSERT_TRUE(backend.Start()) << "the realtime service did not start";
        // Objects are built by template name, both for the caller of Instantiate and for the
        // copies at other clients, so "Avatar" must be known before any client acts.
        RegisterListenerTemplate();
        // Room names are unique per run: a name from an earlier case never collides.
        scene = "Hall" + std::to_string(std::random_device{}() % 100000);
    }

    // The Client constructor registers itself with the engine, so every RunUntil or Frames call
    // polls all living clients, not just the one being waited for.
    std::unique_ptr<Client> NewClient(const std::string& nick, const std::string& version = "1") {
        return std::make_unique<Client>(engine, backend.MakeClient(), nick, version);
    }

    // Connects and waits for the lobby.
    void ToLobby(Client& c) {
        ASSERT_TRUE(c.service->ConnectUsingSettings({"app", "eu", "local", "ws"}));
        // Saw searches the whole journal here, so this suits a client's first connection only.
        // After a LeaveRoom the old "master" entry would end the wait at once.
        ASSERT_TRUE(RunUntil([&] { return c.Saw("master"); })) << c.Journal();
        ASSERT_TRUE(c.service->JoinLobby());
        ASSERT_TRUE(RunUntil([&] { return c.Saw("lobby"); })) << c.Journal();
    }

    // A room of this case's scene created by c (in the lobby already).
    void Create(Client& c, const std::string& name, std::uint8_t max = 12) {
        // Only entries from this point on count. When Bo retries after a refusal, his journal is
        // master, lobby, createFailed, so from is 3 and the old failure at index 2 is not mistaken
        // for a new one.
        const std::size_t from = c.log.size();
        ASSERT_TRUE(c.service->CreateRoom(name, ZoneRoom(scene, max)));
        // Waiting for either outcome makes a refusal show at once instead of after the ten-second
        // bound; the assertion that follows tells the two apart.
        ASSERT_TRUE(RunUntil([&] { return c.service->InRoom() || c.Saw("createFailed", from); }))
            << c.Journal();
        ASSERT_TRUE(c.service->InRoom()) << c.Journal();
    }

    // a creates a room of this case's scene and b joins it at random.
    void Meet(Client& a, Client& b, std::uint8_t max = 12) {
        // The order matters: the room must exist before b asks for a random one. It also fixes the
        // actor numbers the cases rely on, 1 for a and 2 for b.
        ToLobby(a);
        Create(a, scene + "1", max);
        ToLobby(b);
        JoinRandom(b);
    }

    void JoinRandom(Client& c) {
        const std::size_t from = c.log.size();
        // The 12 is not a demand for a room of exactly that size: AFullRoomIsSkipped has b join a
        // room for 2 through this same call, and that must succeed.
        ASSERT_TRUE(c.service->JoinRandomRoom({{"Scene", scene}}, 12));
        ASSERT_TRUE(RunUntil([&] { return c.service->InRoom() || c.Saw("randomFailed", from); }))
            << c.Journal();
        ASSERT_TRUE(c.service->InRoom()) << c.Journal();
    }

    // Clients are locals of the case body, so they are destroyed before this backend, and the
    // backend before the engine in the base class.
    Backend backend;
    // Serves both as the matchmaking filter and as the prefix of room names.
    std::string scene;
};

using Backends = testing::Types<InProcess, Colyseus>;
// gtest puts these names into the test names. Any type other than InProcess is called Colyseus, so
// a third backend needs its own branch.
class BackendNames {
public:
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, InProcess> ? "InProcess" : "Colyseus";
    }
};
TYPED_TEST_SUITE(RealtimeContract, Backends, BackendNames);

// The fixture depends on the backend type, so its members are reached through this-> in every
// typed case.
TYPED_TEST(RealtimeContract, RandomJoinFailsUntilARoomExistsThenFindsItByScene) {
    auto a = this->NewClient("Ada");
    auto b = this->NewClient("Bo");
    this->ToLobby(*a);
    ASSERT_TRUE(a->service->JoinRandomRoom({{"Scene", this->scene}}, 12));
    ASSERT_TRUE(this->RunUntil([&] { return a->Saw("randomFailed"); }));
    EXPECT_EQ(a->Last(), "randomFailed 32760");
    EXPECT_FALSE(a->service->InRoom());
    this->Create(*a, this->scene + "7");
    // Create returns in the first frame that finds the client in the room, so the joined event
    // must have been raised by then.
    EXPECT_EQ(a->Last(), "joined " + this->scene + "7");

    this->ToLobby(*b);
    this->JoinRandom(*b);
    EXPECT_EQ(b->service->CurrentRoomName(), this->scene + "7");
    EXPECT_EQ(b->service->CurrentRoomProperties().at("Scene"), this->scene);
    // Bo can be in the room before Ada hears of it, so her player list is read only after this
    // event.
    ASSERT_TRUE(this->RunUntil([&] { return a->Saw("entered Bo"); }));
    ASSERT_EQ(b->service->PlayerListOthers().size(), 1u);
    EXPECT_EQ(b->service->PlayerListOthers()[0].nickName, "Ada");
    EXPECT_EQ(a->service->PlayerListOthers().at(0).nickName, "Bo");
    EXPECT_EQ(a->service->LocalPlayer().actorNumber, 1);
    EXPECT_EQ(b->service->LocalPlayer().actorNumber, 2);

    // Another scene or another game version finds nothing.
    auto c = this->NewClient("Cy");
    auto d = std::make_unique<Client>(this->engine, this->backend.MakeClient(), "Di", "2");
    this->ToLobby(*c);
    this->ToLobby(*d);
    // Ada's room is still open with ten places left. Cy differs from it only in scene and Di only
    // in version, so each miss has a single cause.
    c->service->JoinRandomRoom({{"Scene", this->scene + "x"}}, 12);
    d->service->JoinRandomRoom({{"Scene", this->scene}}, 12);
    ASSERT_TRUE(this->RunUntil([&] { return c->Saw("randomFailed") && d->Saw("randomFailed"); }));
    EXPECT_FALSE(c->service->InRoom());
    EXPECT_FALSE(d->service->InRoom());
}

TYPED_TEST(RealtimeContract, CreatingARoomWithATakenNameFails) {
    auto a = this->NewClient("Ada");
    auto b = this->NewClient("Bo");
    this->ToLobby(*a);
    this->Create(*a, this->scene + "1");
    this->ToLobby(*b);
    // True means only that the request was taken; the refusal of the name comes later as an event.
    ASSERT_TRUE(b->service->CreateRoom(this->scene + "1", ZoneRoom(this->scene, 12)));
    ASSERT_TRUE(this->RunUntil([&] { return b->Saw("createFailed"); })) << b->Journal();
    EXPECT_EQ(b->Last(), "createFailed 32766");
    EXPECT_FALSE(b->service->InRoom());
    // The failure leaves the client able to matchmake again.
    this->Create(*b, this->scene + "2");
}

TYPED_TEST(RealtimeContract, AFullRoomIsSkipped) {
    auto a = this->NewClient("Ada");
    auto b = this->NewClient("Bo");
    auto c = this->NewClient("Cy");
    this->Meet(*a, *b, 2);
    this->ToLobby(*c);
    // Scene and size both match Ada's room, so only its two players can keep Cy out.
    ASSERT_TRUE(c->service->JoinRandomRoom({{"Scene", this->scene}}, 2));
    ASSERT_TRUE(this->RunUntil([&] { return c->Saw("randomFailed"); })) << c->Journal();
    EXPECT_EQ(c->Last(), "randomFailed 32760");
    this->Create(*c, this->scene + "2");
    EXPECT_TRUE(a->service->PlayerListOthers().size() == 1);
}

TYPED_TEST(RealtimeContract, ALateJoinerGetsObjectsAndBufferedCallsInOrderWithTheSender) {
    auto a = this->NewClient("Ada");
    auto b = this->NewClient("Bo");
    this->ToLobby(*a);
    this->Create(*a, this->scene + "1");
    // glm takes w first, so this quaternion means no rotation.
    GameObject* first = a->service->Instantiate("Avatar", {1, 0, 2}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(first, nullptr);
    NetworkView& v1 = *first->GetComponent<NetworkView>();
    EXPECT_TRUE(v1.IsMine());
    // Ada is actor 1, and her objects are numbered from 1001 in the order she creates them.
    EXPECT_EQ(v1.viewID(), 1001);
    v1.RPC("RPC_Hello", RpcTarget::AllBuffered, {"one"});
    // Nobody else is in the room yet, so this call reaches no one, and it must not turn up in Bo's
    // replay.
    v1.RPC("RPC_Hello", RpcTarget::Others, {"not kept"});
    GameObject* second = a->service->Instantiate("Avatar", {3, 0, 4}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(second, nullptr);
    NetworkView& v2 = *second->GetComponent<NetworkView>();
    EXPECT_EQ(v2.viewID(), 1002);
    v2.RPC("RPC_Hello", RpcTarget::AllBuffered, {"two"});
    // Calling the first object again after the second exists makes the order telling: a replay
    // grouped by object would put "three" before "two".
    v1.RPC("RPC_Hello", RpcTarget::AllBuffered, {"three"});
    // All and AllBuffered reach the sender's own copy too, through the service.
    Listener& own = *first->GetComponent<Listener>();
    // No frame has run since the calls, so even the sender's own copy must not have heard them
    // yet.
    EXPECT_TRUE(own.calls.empty());
    ASSERT_TRUE(this->RunUntil([&] { return g_built.size() == 5; }));  // two copies, three calls
    EXPECT_EQ(own.calls, (std::vector<std::string>{"Ada:one", "Ada:three"}));

    // Both clients live in one process, so Listeners() finds the objects of both. This snapshot is
    // what later separates Bo's copies from Ada's.
    const std::set<Listener*> before = Listeners();
    g_built.clear();
    this->ToLobby(*b);
    this->JoinRandom(*b);
    ASSERT_TRUE(this->RunUntil([&] { return g_built.size() == 5; })) << g_built.size();
    // Each object before its calls, everything in the order it happened.
    EXPECT_EQ(g_built, (std::vector<std::string>{"built", "Ada:one", "built", "Ada:two", "Ada:three"}));
    std::vector<Listener*> late;
    for (Listener* l : Listeners()) {
        if (!before.contains(l)) {
            late.push_back(l);
        }
    }
    ASSERT_EQ(late.size(), 2u);
    for (Listener* l : late) {
        const NetworkView& view = *l->GetComponent<NetworkView>();
        EXPECT_FALSE(view.IsMine());
        EXPECT_EQ(view.ownerActorNumber(), 1);
        EXPECT_EQ(l->transform().position(), view.viewID() == 1001 ? glm::vec3(1, 0, 2) : glm::vec3(3, 0, 4));
    }
}

TYPED_TEST(RealtimeContract, ALeaversObjectsAndCallsAreGoneForEveryone) {
    auto a = this->NewClient("Ada");
    auto b = this->NewClient("Bo");
    auto c = this->NewClient("Cy");
    this->Meet(*a, *b);
    GameObject* ada = a->service->Instantiate("Avatar", {}, glm::quat(1, 0, 0, 0));
    GameObject* bo = b->service->Instantiate("Avatar", {}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(ada && bo);
    ada->GetComponent<NetworkView>()->RPC("RPC_Hello", RpcTarget::AllBuffered, {"ada"});
    bo->GetComponent<NetworkView>()->RPC("RPC_Hello", RpcTarget::AllBuffered, {"bo"});
    // Two objects seen by two clients make 4 listeners. Each buffered call reaches both copies, so
    // the journal holds 4 "built" and 4 calls, 8 in all.
    ASSERT_TRUE(this->RunUntil([&] { return Listeners().size() == 4 && g_built.size() == 8; }));

    ASSERT_TRUE(a->service->LeaveRoom());
    ASSERT_TRUE(this->RunUntil([&] { return a->Saw("left") && b->Saw("gone Ada"); }));
    // Last is used because "master" already stands in the journal from connecting; Saw would not
    // wait for the return.
    ASSERT_TRUE(this->RunUntil([&] { return a->Last() == "master"; })) << a->Journal();
    // Ada's copies are gone on both sides; Bo's object stays with Bo.
    ASSERT_TRUE(this->RunUntil([&] { return Listeners().size() == 1; })) << Listeners().size();
    // Of the four copies, Ada's client loses both of its own, Bo's object included, and Bo's
    // client loses Ada's. Only the one Bo owns is left.
    EXPECT_EQ((*Listeners().begin())->GetComponent<NetworkView>()->ownerActorNumber(), 2);

    g_built.clear();
    this->ToLobby(*c);
    this->JoinRandom(*c);
    ASSERT_TRUE(this->RunUntil([&] { return g_built.size() == 2; }));
    // Extra frames give a stray replay of Ada's object or call time to arrive before the exact
    // comparison.
    this->Frames(10);
    EXPECT_EQ(g_built, (std::vector<std::string>{"built", "Bo:bo"}));
    ASSERT_EQ(c->service->PlayerListOthers().size(), 1u);
    EXPECT_EQ(c->service->PlayerListOthers()[0].nickName, "Bo");
}

TYPED_TEST(RealtimeContract, VoiceFramesReachTheOthersTaggedWithTheSender) {
    auto a = this->NewClient("Ada");
    auto b = this->NewClient("Bo");
    std::vector<std::pair<int, std::vector<std::uint8_t>>> atA, atB;
    // The subscriptions are declared after the vectors their callbacks write to, so they are
    // destroyed first.
    Subscription sa = a->service->Voice().frameReceived().Subscribe(
        [&](int sender, const std::vector<std::uint8_t>& f) { atA.emplace_back(sender, f); });
    Subscription sb = b->service->Voice().frameReceived().Subscribe(
        [&](int sender, const std::vector<std::uint8_t>& f) { atB.emplace_back(sender, f); });
    const std::vector<std::uint8_t> frame = {0xfc, 0x00, 0xff, 0x10, 0x80};
    EXPECT_FALSE(a->service->Voice().SendVoiceFrame(frame));  // not in a room
    this->Meet(*a, *b);
    ASSERT_TRUE(this->RunUntil([&] { return a->Saw("entered Bo"); }));
    EXPECT_TRUE(a->service->Voice().SendVoiceFrame(frame));
    // One byte over the limit is refused at the call itself.
    EXPECT_FALSE(
        a->service->Voice().SendVoiceFrame(std::vector<std::uint8_t>(VoiceTransport::kMaxFrameBytes + 1)));
    ASSERT_TRUE(this->RunUntil([&] { return !atB.empty(); }));
    // A duplicate, or the oversized frame slipping through, would show up during these frames and
    // break the count of one.
    this->Frames(10);
    ASSERT_EQ(atB.size(), 1u);
    EXPECT_EQ(atB[0].first, 1);
    EXPECT_EQ(atB[0].second, frame);
    // Unlike an RPC to All, voice is not echoed to its sender.
    EXPECT_TRUE(atA.empty());
}

TYPED_TEST(RealtimeContract, LeaveAndDisconnectReportInServiceOrder) {
    auto a = this->NewClient("Ada");
    auto b = this->NewClient("Bo");
    this->Meet(*a, *b);

    // Nothing is raised inside an operation.
    const std::size_t seen = b->log.size();
    b->service->Disconnect();
    EXPECT_EQ(b->log.size(), seen);
    ASSERT_TRUE(this->RunUntil([&] { return b->Saw("disconnected"); })) << b->Journal();
    // Leaving the room is reported before the disconnect, even though the client asked only to
    // disconnect.
    EXPECT_EQ(std::vector<std::string>(b->log.end() - 2, b->log.end()),
              (std::vector<std::string>{"left", "disconnected by client"}));
    EXPECT_FALSE(b->service->IsConnected());
    ASSERT_TRUE(this->RunUntil([&] { return a->Saw("gone Bo"); }));
    EXPECT_TRUE(a->service->PlayerListOthers().empty());

    ASSERT_TRUE(a->service->LeaveRoom());
    // No frame has run since the first leave, so the refusal must come from the client's state at
    // once, before "left" is reported.
    EXPECT_FALSE(a->service->LeaveRoom());  // a second leave has nothing to leave
    ASSERT_TRUE(this->RunUntil([&] { return a->Last() == "master"; })) << a->Journal();
    EXPECT_EQ(a->log[a->log.size() - 2], "left");
    EXPECT_TRUE(a->service->IsConnectedAndReady());
    EXPECT_FALSE(a->service->InRoom());
}

TYPED_TEST(RealtimeContract, AnUnreachableServiceFailsTheConnect) {
    Client off(this->engine, this->backend.MakeUnreachableClient(), "Off", "1");
    // Even with no service to reach, starting the connect succeeds; the outcome is an event.
    ASSERT_TRUE(off.service->ConnectUsingSettings({}));
    ASSERT_TRUE(this->RunUntil([&] { return !off.log.empty(); }));
    // The whole journal is compared: no "master" came before, and no "left", since there was no
    // room.
    EXPECT_EQ(off.log, (std::vector<std::string>{"disconnected unreachable"}));
    EXPECT_FALSE(off.service->IsConnected());
}

TYPED_TEST(RealtimeContract, StoppingTheServiceMidRoomDisconnectsEveryClientWithACause) {
    auto a = this->NewClient("Ada");
    auto b = this->NewClient("Bo");
    this->Meet(*a, *b);
    ASSERT_NE(a->service->Instantiate("Avatar", {}, glm::quat(1, 0, 0, 0)), nullptr);
    // Ada's own object and Bo's copy of it.
    ASSERT_TRUE(this->RunUntil([&] { return Listeners().size() == 2; }));

    this->backend.StopService({a.get(), b.get()});
    ASSERT_TRUE(this->RunUntil([&] { return a->Saw("disconnected") && b->Saw("disconnected"); }))
        << a->Journal() << " / " << b->Journal();
    for (Client* c : {a.get(), b.get()}) {
        EXPECT_EQ(std::vector<std::string>(c->log.end() - 2, c->log.end()),
                  (std::vector<std::string>{"left", "disconnected timeout"}))
            << c->Journal();
        EXPECT_FALSE(c->service->InRoom());
    }
    // Allows a little time for the copies to be removed after the events.
    this->Frames(2);
    EXPECT_TRUE(Listeners().empty());  // no copy outlives its room
}

}  // namespace

namespace {

// A client speaking the wire protocol directly, to try what the adapter never sends.
class ColyseusWire : public RealtimeServerFixture {};

// Ada uses the normal adapter, while Eve holds a bare seat and writes her own messages. Fixed room
// names are fine here, as the fixture starts a server for each test.
TEST_F(ColyseusWire, ASenderCannotBeForgedNorAnotherPlayersViewClaimed) {
    Client ada(engine,
               std::make_shared<ColyseusRealtimeService>(
                   ColyseusRealtimeOptions{server.Url(), http, [] { return MakeBeastWebSocket(); }}),
               "Ada", "1");
    ASSERT_TRUE(ada.service->ConnectUsingSettings({}));
    ASSERT_TRUE(RunUntil([&] { return ada.Saw("master"); }));
    ada.service->CreateRoom("Forge1", ZoneRoom("Forge", 12));
    ASSERT_TRUE(RunUntil([&] { return ada.service->InRoom(); })) << ada.Journal();
    GameObject* avatar = ada.service->Instantiate("Avatar", {}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(avatar, nullptr);

    bool joined = false;
    Expo::Platform::Colyseus::Seat::Handlers handlers;
    handlers.joined = [&] { joined = true; };
    Expo::Platform::Colyseus::Seat eve(
        {*Expo::Platform::Colyseus::ParseEndpoint(server.Url()), http, [] { return MakeBeastWebSocket(); }},
        std::move(handlers));
    // Eve has no Client wrapper, so she must be registered by hand or no frame would poll her.
    // Declared after eve, the registration is destroyed before her.
    Subscription io = engine.AddIoSource([&] { eve.Poll(); }, [&] { return eve.Busy(); });
    // Version and scene must equal those of Ada's room, or Eve would not be matched with it.
    eve.Request(
        "join", "zone",
        Json::Value::MakeObject().Set("gameVersion", "1").Set("Scene", "Forge").Set("nickName", "Eve"));
    ASSERT_TRUE(RunUntil([&] { return joined && ada.Saw("entered Eve"); })) << ada.Journal();

    using Expo::Platform::Colyseus::EncodeRoomData;
    // Claims to be Ada (actor 1) on Ada's view; then an object in Ada's view range.
    ASSERT_TRUE(eve.Send(EncodeRoomData("rpc", Json::Value::MakeObject()
                                                   .Set("viewId", 1001)
                                                   .Set("method", "RPC_Hello")
                                                   .Set("target", 0)
                                                   .Set("args", Json::Value::MakeArray().Push("forged"))
                                                   .Set("sender", 1))));
    ASSERT_TRUE(eve.Send(EncodeRoomData(
        "instantiate", Json::Value::MakeObject()
                           .Set("viewId", 1005)
                           .Set("owner", 1)
                           .Set("template", "Avatar")
                           .Set("position", Json::Value::MakeArray().Push(0).Push(0).Push(0))
                           .Set("rotation", Json::Value::MakeArray().Push(0).Push(0).Push(0).Push(1)))));
    Listener& own = *avatar->GetComponent<Listener>();
    ASSERT_TRUE(RunUntil([&] { return !own.calls.empty(); }));
    // The object claim was sent after the call, so it may still be on its way when the call
    // arrives. Without these frames the count below could pass too early.
    Frames(20);
    // The call itself is delivered; had the claimed sender been believed, the entry would read
    // "Ada:forged".
    EXPECT_EQ(own.calls, (std::vector<std::string>{"Eve:forged"}));  // stamped with Eve's own actor
    EXPECT_EQ(Listeners().size(), 1u);                               // the claimed view was dropped
}

}  // namespace
