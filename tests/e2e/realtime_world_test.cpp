// Visitors meeting in one zone through the real realtime service: the flow the
// world runs (connect, lobby, random join by "Scene", create on failure), the
// avatars' buffered announcements, a late joiner, a leaver, and the room chat
// that a join connects.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/beast/beast_websocket.h"
#include "platform/colyseus/colyseus_chat.h"
#include "platform/colyseus/colyseus_realtime.h"
#include "platform/curl/curl_http.h"
#include "realtime/realtime_test_support.h"
#include "support/realtime_server.h"

namespace {

using namespace Expo::Platform;
using namespace RealtimeTests;

// A visitor entering a zone as the world does: the random join first, a new room
// named after the scene plus a number when none is open.
struct Visitor {
    Visitor(Engine& engine, const std::string& url, std::shared_ptr<HttpTransport> http,
            const std::string& nick)
        : client(engine,
                 std::make_shared<ColyseusRealtimeService>(
                     ColyseusRealtimeOptions{url, http, [] { return MakeBeastWebSocket(); }}),
                 nick, "e2e"),
          chat(std::make_shared<ColyseusChatService>(
              ColyseusChatOptions{url, http, [] { return MakeBeastWebSocket(); }})) {
        chatIo = engine.AddIoSource(*chat);
        chat->SetGameVersion("e2e");
        auto& e = client.service->events();
        subs.push_back(e.connectedToMaster.Subscribe([this] { client.service->JoinLobby(); }));
        subs.push_back(e.joinedLobby.Subscribe([this] {
            if (!client.service->InRoom()) {
                client.service->JoinRandomRoom({{"Scene", scene}}, 12);
            }
        }));
        subs.push_back(e.joinRandomFailed.Subscribe([this](short, const std::string&) {
            client.service->CreateRoom(scene + std::to_string(std::random_device{}() % 10000),
                                       ZoneRoom(scene, 12));
        }));
        subs.push_back(e.joinedRoom.Subscribe([this] {
            chat->Connect(client.service->NickName() + "//@-//" +
                          std::to_string(client.service->LocalPlayer().actorNumber));
            GameObject* avatar = client.service->Instantiate("Avatar", {0, 0, 0}, glm::quat(1, 0, 0, 0));
            NetworkView& view = *avatar->GetComponent<NetworkView>();
            view.RPC("RPC_Hello", RpcTarget::AllBuffered, {client.service->NickName() + " dressed"});
            view.RPC("RPC_Hello", RpcTarget::AllBuffered, {client.service->NickName() + " named"});
        }));
    }
    void Enter(const std::string& zone) {
        scene = zone;
        ASSERT_TRUE(client.service->ConnectUsingSettings({"e2e", "local", "", "ws"}));
    }

    Client client;
    std::shared_ptr<RealtimeChatService> chat;
    Subscription chatIo;
    std::vector<Subscription> subs;
    std::string scene;
};

class RealtimeWorld : public RealtimeServerFixture {
protected:
    std::unique_ptr<Visitor> NewVisitor(const std::string& nick) {
        return std::make_unique<Visitor>(engine, server.Url(), http, nick);
    }
    // What the copies of one owner's avatar received, per visitor's copy.
    static std::vector<std::string> CallsOnCopyOf(int owner, bool mine) {
        for (Listener* l : Listeners()) {
            const NetworkView& v = *l->GetComponent<NetworkView>();
            if (v.ownerActorNumber() == owner && v.IsMine() == mine) {
                return l->calls;
            }
        }
        return {};
    }
};

TEST_F(RealtimeWorld, VisitorsOfOneSceneMeetSeeEachOtherAndALeaverIsGoneForEveryone) {
    auto ada = NewVisitor("Ada");
    auto bo = NewVisitor("Bo");
    ada->Enter("Exterior Scene");
    ASSERT_TRUE(RunUntil([&] { return ada->client.service->InRoom(); })) << ada->client.Journal();
    bo->Enter("Exterior Scene");
    ASSERT_TRUE(RunUntil([&] { return bo->client.service->InRoom(); })) << bo->client.Journal();
    EXPECT_EQ(bo->client.service->CurrentRoomName(), ada->client.service->CurrentRoomName());
    EXPECT_TRUE(bo->client.Saw("randomFailed") == false);

    // Each sees the other's avatar with its announcements, in the order they were made.
    ASSERT_TRUE(RunUntil([&] {
        return Listeners().size() == 4 && CallsOnCopyOf(2, false).size() == 2 &&
               CallsOnCopyOf(1, false).size() == 2;
    }));
    EXPECT_EQ(CallsOnCopyOf(1, false), (std::vector<std::string>{"Ada:Ada dressed", "Ada:Ada named"}));
    EXPECT_EQ(CallsOnCopyOf(2, false), (std::vector<std::string>{"Bo:Bo dressed", "Bo:Bo named"}));

    // The room chat connects with the join; a private message goes between them.
    ASSERT_TRUE(RunUntil([&] { return ada->chat->IsConnected() && bo->chat->IsConnected(); }));
    ASSERT_TRUE(ada->chat->SendPrivateMessage("Bo//@-//2", "hello"));
    ASSERT_TRUE(RunUntil([&] { return bo->chat->Messages("Ada//@-//1") != nullptr; }));
    EXPECT_EQ(bo->chat->Messages("Ada//@-//1")->at(0).message, "hello");

    // A third visitor later gets both avatars and their buffered calls.
    auto cy = NewVisitor("Cy");
    const std::set<Listener*> before = Listeners();
    cy->Enter("Exterior Scene");
    ASSERT_TRUE(RunUntil([&] { return cy->client.service->InRoom() && Listeners().size() == 9; }))
        << Listeners().size();
    std::vector<std::vector<std::string>> late;
    for (Listener* l : Listeners()) {
        // Cy's copies of the avatars that were there before (not the others' copies of Cy's).
        if (!before.contains(l) && l->GetComponent<NetworkView>()->ownerActorNumber() != 3) {
            late.push_back(l->calls);
        }
    }
    ASSERT_EQ(late.size(), 2u);
    std::sort(late.begin(), late.end());
    EXPECT_EQ(late[0], (std::vector<std::string>{"Ada:Ada dressed", "Ada:Ada named"}));
    EXPECT_EQ(late[1], (std::vector<std::string>{"Bo:Bo dressed", "Bo:Bo named"}));

    // Ada leaves the world (a disconnect, as the lobby button does): her avatar goes for
    // everybody; a fourth visitor never gets her calls.
    ada->client.service->Disconnect();
    ASSERT_TRUE(RunUntil([&] { return bo->client.Saw("gone Ada") && cy->client.Saw("gone Ada"); }));
    ASSERT_TRUE(RunUntil([&] { return Listeners().size() == 4; })) << Listeners().size();
    for (Listener* l : Listeners()) {
        EXPECT_NE(l->GetComponent<NetworkView>()->ownerActorNumber(), 1);
    }
    g_built.clear();
    auto di = NewVisitor("Di");
    di->Enter("Exterior Scene");
    ASSERT_TRUE(RunUntil([&] { return di->client.service->InRoom() && Listeners().size() == 7; }));
    Frames(10);
    for (const std::string& entry : g_built) {
        EXPECT_EQ(entry.find("Ada"), std::string::npos) << entry;
    }

    // Another scene is another room.
    auto eve = NewVisitor("Eve");
    eve->Enter("Tovan Zone Scene");
    ASSERT_TRUE(RunUntil([&] { return eve->client.service->InRoom(); }));
    EXPECT_NE(eve->client.service->CurrentRoomName(), bo->client.service->CurrentRoomName());
    EXPECT_TRUE(eve->client.service->PlayerListOthers().empty());
}

}  // namespace
