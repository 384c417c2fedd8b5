// The in-process realtime service: matchmaking between clients of one hub, the
// order of its events, networked objects and remote calls.
#include "platform/headless/local_realtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace {

using namespace Expo::Platform;

// One client with its events written into a journal.
struct Client {
    // The handlers capture this, so a Client has to stay at the address where it was built.
    // Registering the service with the engine is what lets its events arrive while frames run.
    Client(Engine& engine, std::shared_ptr<LocalRealtimeHub> hub, std::string nick)
        : service(std::make_shared<LocalRealtimeService>(std::move(hub))) {
        io = engine.AddIoSource(*service);
        service->SetNickName(nick);
        // Matchmaking keeps game versions apart, so the clients share "1" unless a test changes
        // it.
        service->SetGameVersion("1");
        auto& e = service->events();
        subs.push_back(e.connectedToMaster.Subscribe([this] { log.push_back("master"); }));
        subs.push_back(e.joinedLobby.Subscribe([this] { log.push_back("lobby"); }));
        subs.push_back(e.joinRandomFailed.Subscribe([this](short code, const std::string&) {
            log.push_back("randomFailed " + std::to_string(code));
        }));
        subs.push_back(e.createRoomFailed.Subscribe([this](short code, const std::string&) {
            log.push_back("createFailed " + std::to_string(code));
        }));
        // Reading the room name inside the handler also checks that the service has its room state
        // in place before it raises joinedRoom.
        subs.push_back(
            e.joinedRoom.Subscribe([this] { log.push_back("joined " + service->CurrentRoomName()); }));
        subs.push_back(e.leftRoom.Subscribe([this] { log.push_back("left"); }));
        subs.push_back(e.playerEnteredRoom.Subscribe(
            [this](const RealtimePlayer& p) { log.push_back("entered " + p.nickName); }));
        subs.push_back(e.playerLeftRoom.Subscribe(
            [this](const RealtimePlayer& p) { log.push_back("gone " + p.nickName); }));
        subs.push_back(e.disconnected.Subscribe([this](DisconnectCause c) {
            log.push_back(c == DisconnectCause::DisconnectByClientLogic ? "disconnected by client"
                          : c == DisconnectCause::ExceptionOnConnect    ? "disconnected unreachable"
                                                                        : "disconnected other");
        }));
    }
    // Members are destroyed from last to first, so the event subscriptions and the engine
    // registration end before this reference to the service is given up.
    std::shared_ptr<LocalRealtimeService> service;
    Subscription io;
    std::vector<Subscription> subs;
    std::vector<std::string> log;
};

// Scene is given a value and also listed for the lobby, because the tests filter on it from
// outside the room with JoinRandomRoom.
RoomOptions ZoneRoom(const std::string& scene, std::uint8_t max) {
    RoomOptions o;
    o.customRoomProperties = {{"Scene", scene}};
    o.customRoomPropertiesForLobby = {"Scene"};
    o.maxPlayers = max;
    return o;
}

// The clients of a test share one engine and one hub, and through the hub they find each other's
// rooms. Requests take effect while frames run, so tests alternate a call with a wait.
class LocalRealtimeTest : public testing::Test {
protected:
    // Runs frames until the condition holds; fails loudly instead of hanging.
    void RunUntil(const std::function<bool()>& done) { ASSERT_TRUE(engine.RunUntil(done, 600)); }
    // For checks that something does not happen, where there is no condition to wait for.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.RunFrame(1.0 / 60);
        }
    }
    // Connects and puts the client in the default lobby.
    void ToLobby(Client& c) {
        // A failed ASSERT returns from this helper, not from the calling test. On success the
        // journal holds "master" and "lobby", and later checks that count entries build on these
        // two.
        ASSERT_TRUE(c.service->ConnectUsingSettings({"app", "eu", "local", "udp"}));
        RunUntil([&] { return c.service->IsConnectedAndReady(); });
        ASSERT_TRUE(c.service->JoinLobby());
        RunUntil([&] { return !c.log.empty() && c.log.back() == "lobby"; });
    }

    Engine engine;
    std::shared_ptr<LocalRealtimeHub> hub = std::make_shared<LocalRealtimeHub>();
};

TEST_F(LocalRealtimeTest, RandomJoinFindsTheRoomOfTheSameSceneAndSkipsOthers) {
    Client a(engine, hub, "Ada"), b(engine, hub, "Bo"), c(engine, hub, "Cy");
    ToLobby(a);
    // The call returns true although no room exists yet: the return value covers the request, and
    // the outcome comes later as an event.
    ASSERT_TRUE(a.service->JoinRandomRoom({{"Scene", "Exterior Scene"}}, 12));
    RunUntil([&] { return a.log.back() == "randomFailed 32760"; });
    ASSERT_TRUE(a.service->CreateRoom("Exterior Scene42", ZoneRoom("Exterior Scene", 12)));
    RunUntil([&] { return a.service->InRoom(); });
    EXPECT_EQ(a.log.back(), "joined Exterior Scene42");

    ToLobby(b);
    b.service->JoinRandomRoom({{"Scene", "Exterior Scene"}}, 12);
    RunUntil([&] { return b.service->InRoom(); });
    // Ada may hear of the newcomer in a later frame than Bo sees his own join, so this is a wait
    // of its own.
    RunUntil([&] { return a.log.back() == "entered Bo"; });
    ASSERT_EQ(a.service->PlayerListOthers().size(), 1u);
    EXPECT_EQ(a.service->PlayerListOthers()[0].nickName, "Bo");
    EXPECT_EQ(b.service->CurrentRoomProperties().at("Scene"), "Exterior Scene");

    // Another scene, another game version, or a duplicate name find nothing.
    ToLobby(c);
    c.service->JoinRandomRoom({{"Scene", "Tovan Zone Scene"}}, 12);
    // No frame runs between these calls, so the service has to judge each request by the version
    // set when it was made. Were the version read later, the second request would see "1" again
    // and join the room.
    c.service->SetGameVersion("2");
    c.service->JoinRandomRoom({{"Scene", "Exterior Scene"}}, 12);
    c.service->SetGameVersion("1");
    c.service->CreateRoom("Exterior Scene42", ZoneRoom("Exterior Scene", 12));
    // Two entries come from ToLobby, so five mean that the three answers are in. They are compared
    // in the order of the calls.
    RunUntil([&] { return c.log.size() >= 5; });
    EXPECT_EQ(std::vector<std::string>(c.log.end() - 3, c.log.end()),
              (std::vector<std::string>{"randomFailed 32760", "randomFailed 32760", "createFailed 32766"}));
    EXPECT_FALSE(c.service->InRoom());
}

TEST_F(LocalRealtimeTest, AFullRoomIsNotJoined) {
    Client a(engine, hub, "Ada"), b(engine, hub, "Bo"), c(engine, hub, "Cy");
    ToLobby(a);
    // The frames that bring Bo to the lobby also carry out this request, so it needs no wait of
    // its own.
    a.service->CreateRoom("Hall1", ZoneRoom("Hall", 2));
    ToLobby(b);
    b.service->JoinRandomRoom({{"Scene", "Hall"}}, 2);
    RunUntil([&] { return b.service->InRoom(); });
    ToLobby(c);
    // Ada and Bo fill both places. For Cy a full room counts as no match, with the same code as
    // when no room exists, and the player count stays at 2.
    c.service->JoinRandomRoom({{"Scene", "Hall"}}, 2);
    RunUntil([&] { return c.log.back() == "randomFailed 32760"; });
    ASSERT_EQ(hub->Rooms().size(), 1u);
    EXPECT_EQ(hub->Rooms()[0].playerCount, 2u);
}

TEST_F(LocalRealtimeTest, DisconnectInARoomReportsTheLeaveFirstAndTheOthersSeeIt) {
    Client a(engine, hub, "Ada"), b(engine, hub, "Bo");
    ToLobby(a);
    a.service->CreateRoom("Hall1", ZoneRoom("Hall", 12));
    ToLobby(b);
    b.service->JoinRandomRoom({{"Scene", "Hall"}}, 12);
    RunUntil([&] { return b.service->InRoom(); });

    b.service->Disconnect();
    EXPECT_TRUE(b.service->InRoom());  // nothing happens inside the call
    RunUntil([&] { return !b.service->IsConnected(); });
    // The leave comes before the disconnect, so code that tidies up on leftRoom gets its turn even
    // when the connection ends inside a room.
    EXPECT_EQ(std::vector<std::string>(b.log.end() - 2, b.log.end()),
              (std::vector<std::string>{"left", "disconnected by client"}));
    RunUntil([&] { return a.log.back() == "gone Bo"; });
    EXPECT_TRUE(a.service->PlayerListOthers().empty());
}

TEST_F(LocalRealtimeTest, LeavingReturnsToTheMatchmakingServer) {
    Client a(engine, hub, "Ada");
    ToLobby(a);
    a.service->CreateRoom("Hall1", ZoneRoom("Hall", 12));
    RunUntil([&] { return a.service->InRoom(); });
    ASSERT_TRUE(a.service->LeaveRoom());
    // Leaving logs "left" and then a second "master", as on a fresh connection. A wait for "left"
    // alone could end before the client is ready again.
    RunUntil([&] { return a.log.back() == "master"; });
    EXPECT_EQ(a.log[a.log.size() - 2], "left");
    EXPECT_TRUE(a.service->IsConnectedAndReady());
    EXPECT_TRUE(hub->Rooms().empty());  // the last one out closes the room
}

TEST_F(LocalRealtimeTest, HeldEventsNeverArriveUntilReleasedAndUnreachableConnectFails) {
    Client a(engine, hub, "Ada");
    ToLobby(a);
    a.service->CreateRoom("Hall1", ZoneRoom("Hall", 12));
    RunUntil([&] { return a.service->InRoom(); });
    // Holding keeps back the effects as well as the events: after 30 frames the client is still in
    // the room and the journal has not moved. Releasing delivers the disconnect, so it was
    // delayed, not dropped.
    a.service->HoldEvents(true);
    a.service->Disconnect();
    Frames(30);
    EXPECT_TRUE(a.service->InRoom());
    EXPECT_EQ(a.log.back(), "joined Hall1");
    a.service->HoldEvents(false);
    RunUntil([&] { return a.log.back() == "disconnected by client"; });

    Client offline(engine, hub, "Off");
    offline.service->SetReachable(false);
    // Connecting to an unreachable service still returns true. The failure arrives as the single
    // event, without a "master" before it.
    ASSERT_TRUE(offline.service->ConnectUsingSettings({}));
    RunUntil([&] { return !offline.log.empty(); });
    EXPECT_EQ(offline.log, (std::vector<std::string>{"disconnected unreachable"}));
}

// A networked object that notes every remote call it receives.
class Listener : public Component {
public:
    std::vector<std::string> calls;

protected:
    void Awake() override {
        // The view has to be on the object before Awake runs, which is why the template below adds
        // NetworkView first and Listener second. A call without arguments would make at(0) throw.
        GetComponent<NetworkView>()->RegisterRpc(
            "RPC_Hello", [this](const std::vector<Json::Value>& args, const RealtimePlayer& sender) {
                calls.push_back(sender.nickName + ":" + args.at(0).AsString());
            });
    }
};

TEST_F(LocalRealtimeTest, NetworkedObjectsAndRemoteCallsReachTheRightCopies) {
    // Copies are built from the template by its name, so it must be registered before the first
    // Instantiate.
    Templates::Register("Avatar", [](GameObject& root) {
        root.AddComponent<NetworkView>();
        root.AddComponent<Listener>();
    });
    Client a(engine, hub, "Ada"), b(engine, hub, "Bo"), c(engine, hub, "Cy");
    ToLobby(a);
    a.service->CreateRoom("Hall1", ZoneRoom("Hall", 12));
    ToLobby(b);
    b.service->JoinRandomRoom({{"Scene", "Hall"}}, 12);
    RunUntil([&] { return a.service->InRoom() && b.service->InRoom(); });

    GameObject* mine = a.service->Instantiate("Avatar", {1, 0, 2}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(mine, nullptr);
    NetworkView& view = *mine->GetComponent<NetworkView>();
    EXPECT_TRUE(view.IsMine());
    // The clients live in one engine, so FindObjectsOfType sees the copies of all of them: Ada's
    // own, which Instantiate returned at once, and Bo's, which appears as frames run. The count
    // rises to 3 when Cy joins.
    RunUntil([&] { return FindObjectsOfType<Listener>().size() == 2; });
    Listener* theirs = nullptr;
    for (Listener* l : FindObjectsOfType<Listener>()) {
        if (!l->GetComponent<NetworkView>()->IsMine()) {
            theirs = l;
        }
    }
    ASSERT_NE(theirs, nullptr);
    // Both copies carry the same view ID, which ties them together as one networked object; IsMine
    // tells them apart.
    EXPECT_EQ(theirs->GetComponent<NetworkView>()->viewID(), view.viewID());
    EXPECT_EQ(theirs->transform().position(), glm::vec3(1, 0, 2));

    // Others leaves out the caller's own copy. AllBuffered includes it and is also kept for later
    // joiners. Bo's copy therefore gets two calls, in sending order, and Ada's own copy one.
    view.RPC("RPC_Hello", RpcTarget::Others, {"only others"});
    view.RPC("RPC_Hello", RpcTarget::AllBuffered, {"kept"});
    Listener& own = *mine->GetComponent<Listener>();
    RunUntil([&] { return theirs->calls.size() == 2 && own.calls.size() == 1; });
    EXPECT_EQ(theirs->calls, (std::vector<std::string>{"Ada:only others", "Ada:kept"}));
    EXPECT_EQ(own.calls, (std::vector<std::string>{"Ada:kept"}));

    // A late joiner gets the object and the buffered call, not the unbuffered one.
    ToLobby(c);
    c.service->JoinRandomRoom({{"Scene", "Hall"}}, 12);
    RunUntil([&] { return FindObjectsOfType<Listener>().size() == 3; });
    // Taking the last element relies on the newest object being listed last. Its buffered call is
    // awaited separately, as it may arrive after the object itself.
    Listener* late = FindObjectsOfType<Listener>().back();
    RunUntil([&] { return !late->calls.empty(); });
    EXPECT_EQ(late->calls, (std::vector<std::string>{"Ada:kept"}));

    // When the owner leaves, its copies go away everywhere.
    a.service->LeaveRoom();
    // An empty list means that Ada's own object is gone too, along with the copies held by Bo and
    // Cy.
    RunUntil([&] { return FindObjectsOfType<Listener>().empty(); });
}

}  // namespace
