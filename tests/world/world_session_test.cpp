// Entering the world: zone loading, the room of the zone, spawning, the live count,
// leaving; and the known faults of these paths.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/SwitchScene.h"
#include "platform/files.h"
#include "world/CameraController.h"
#include "world/CharacterTriggerController.h"
#include "world/PlayerController.h"
#include "world/PrepareMultiPlayer.h"
#include "world_fixture.h"

namespace {

using namespace Expo::Platform;
using namespace WorldTest;
using Zelvo::Project::Scripts::Core::PopupScript;
using Zelvo::Project::Scripts::Multiplayer::AdditiveSceneType;
using Zelvo::Project::Scripts::Multiplayer::CharacterTriggerController;
using Zelvo::Project::Scripts::Multiplayer::MultiplayerSceneHandler;

// Unlike the bare fixture, this one registers the lobby scene, which tests need when they follow
// the visitor out of the world.
class WorldSession : public Fixture {
protected:
    void SetUp() override {
        // The lobby the world returns to.
        SceneManager::Register("Menu Scene", [](Scene) { GameObject::Create("Lobby"); });
    }

    // The wait can end at its bound without failing the test, so callers have to check whatever
    // they depend on.
    void EnterExterior() {
        CreateHolders();
        OpenWorld("Exterior Scene");
        RunUntil([&] { return Entered(); }, 1200);
    }
    // Only starts the change. The load, the leaving of the old room and the new spawn happen in
    // later frames, so callers wait afterwards.
    void ChangeZone(const std::string& zone) { Hub()->multiplayerSceneHandler->LoadZone(zone, true); }
    // The assertions leave only this helper, so a missing button marks the test as failed but does
    // not stop the caller.
    static void PressLobbyButton() {
        auto* button = UI::FindUIElement<UI::Button>("LobbyButton");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->Click());
    }
    static bool InLobby() { return SceneManager::GetActiveScene().name() == "Menu Scene"; }
    // Compares whole log entries from the start of the session: "Instantiate MaleNetworkPlayer"
    // counts spawns of that one template and no other.
    std::size_t Count(const std::string& operation) const {
        const auto& ops = service->Operations();
        return static_cast<std::size_t>(std::count(ops.begin(), ops.end(), operation));
    }
    // Counts the avatars this client is answerable for: a local one without a NetworkView, or a
    // networked one it owns. One whose destruction is already pending is left out, because it is
    // still found until the frame is over.
    static std::size_t AvatarsOwnedHere() {
        std::size_t n = 0;
        for (GameObject* o : GameObject::FindGameObjectsWithTag("Player")) {
            const NetworkView* view = o->GetComponent<NetworkView>();
            n += (view == nullptr || view->IsMine()) && !o->IsDestroyPending() ? 1 : 0;
        }
        return n;
    }
};

TEST_F(WorldSession, ExteriorIsEnteredInARoomWithTheAvatarSpawnedAndTheLoaderHidden) {
    CreateHolders();
    OpenWorld("Exterior Scene");
    // Three seconds are enough for the zone to load but not for the 2.5 s that follow the load, so
    // the scene is there while the room is not.
    Wait(3.0);
    EXPECT_TRUE(SceneManager::GetSceneByName("Exterior Scene").isLoaded());
    EXPECT_FALSE(service->InRoom()) << "the room waits for the live count, 2.5 s after the load";
    EXPECT_FALSE(LoaderHidden());
    RunUntil([&] { return Entered(); }, 1000);
    EXPECT_TRUE(service->InRoom());
    // rfind with position 0 is a starts-with test. Only the beginning of the room name is fixed by
    // the zone.
    EXPECT_EQ(service->CurrentRoomName().rfind("Exterior Scene", 0), 0u) << service->CurrentRoomName();
    EXPECT_EQ(service->CurrentRoomProperties().at("Scene"), "Exterior Scene");
    EXPECT_EQ(rooms->Rooms().front().maxPlayers, 12);
    EXPECT_EQ(service->NickName(), "Nadia");
    GameObject* avatar = Hub()->player.get();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->tag(), "Player");
    ASSERT_NE(avatar->GetComponent<NetworkView>(), nullptr);
    EXPECT_TRUE(avatar->GetComponent<NetworkView>()->IsMine());
    EXPECT_TRUE(Hub()->controllerCanvas->activeSelf());
    EXPECT_TRUE(Hub()->isMultiplayerConnected);
    EXPECT_EQ(Hub()->chatUsername, "Nadia//@-//42");
    EXPECT_EQ(liveCount, 1);
    // One visit sends one change and one read, so a second read would show that the entry ran
    // twice.
    EXPECT_EQ(countReads, 1);
    EXPECT_EQ(MP::additiveSceneType, AdditiveSceneType::NetworkScene);
    EXPECT_TRUE(Files::Exists(Hub()->ConnectionDataPath()));
}

// The live-user limit decides: at the limit the zone is entered alone, one below it shared.
TEST_F(WorldSession, TheLiveCountAgainstTheLimitDecidesSharedOrAlone) {
    struct Case {
        int othersLive;
        bool shared;
    };
    // The limit is 100, so the cases are 100 and 99 visitors elsewhere. Both run in one engine,
    // which is why each pass has to clear away what it built.
    for (const Case c : {Case{TestConfig().maxCCU, false}, Case{TestConfig().maxCCU - 1, true}}) {
        SCOPED_TRACE(c.othersLive);
        // Set before the world opens, because the count is read during the entry.
        extraVisitors = c.othersLive;
        CreateHolders();
        OpenWorld("Exhibitor_Hall_02");
        RunUntil([&] { return Entered(); }, 1200);
        EXPECT_EQ(service->InRoom(), c.shared);
        // The avatar itself shows which way was taken: the one spawned for a visitor alone has no
        // NetworkView.
        const bool networked = Hub()->player->GetComponent<NetworkView>() != nullptr;
        EXPECT_EQ(networked, c.shared);
        EXPECT_EQ(MP::additiveSceneType,
                  c.shared ? AdditiveSceneType::NetworkScene : AdditiveSceneType::NonNetworkScene);
        if (c.shared) {
            PressLobbyButton();
            RunUntil([] { return InLobby(); });
        } else {
            SceneManager::LoadSceneAsync("Menu Scene");
            RunUntil([] { return InLobby(); });
        }
        Frames(3);
        // Empties the lobby, so the next pass does not find objects of this one.
        for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects()) {
            Destroy(root);
        }
        // The holders were moved out of the scenes by DontDestroyOnLoad and are not among the
        // lobby's roots, so they are looked up by tag and name. Left alive, they would stand
        // beside the next pass's set.
        for (GameObject* o : GameObject::FindGameObjectsWithTag("Untagged")) {
            if (o->name() == "Holders") {
                Destroy(o);
            }
        }
        // Destruction is carried out as frames run, so these have to pass before the next
        // CreateHolders.
        Frames(2);
    }
}

TEST_F(WorldSession, AZoneChangeBetweenSharedZonesJoinsTheNewZonesRoomWithoutPopupOrDrift) {
    EnterExterior();
    ChangeZone("Exhibitor_Hall_01");
    // Entered also holds in a zone entered alone, so the room is asked for as well.
    RunUntil([&] { return Entered() && service->InRoom(); }, 1500);
    EXPECT_EQ(service->CurrentRoomName().rfind("Exhibitor_Hall_01", 0), 0u) << service->CurrentRoomName();
    EXPECT_EQ(PopupScript::s_popup.get(), nullptr);
    EXPECT_EQ(AvatarsOwnedHere(), 1u);
    EXPECT_EQ(liveCount, 1) << "a return to the matchmaking server after a room change is no new visitor";
    EXPECT_FALSE(SceneManager::GetSceneByName("Exterior Scene").isLoaded());
}

// Known fault: the limit path used to rejoin the old zone's room and spawn a second avatar.
TEST_F(WorldSession, TheLimitPathLeavesTheOldRoomAndNeitherRejoinsItNorSpawnsTwice) {
    EnterExterior();
    const std::string oldRoom = service->CurrentRoomName();
    // Raised only once the first zone is entered, so the first is shared and the next one is at
    // the limit.
    extraVisitors = TestConfig().maxCCU;
    ChangeZone("Exhibitor_Hall_03");
    RunUntil([&] { return Entered(); }, 1500);
    // Gives a late rejoin or a second spawn the time to happen before the checks below.
    Wait(5.0);
    EXPECT_FALSE(service->InRoom()) << "rejoined " << service->CurrentRoomName();
    // The log covers the whole session, so the single join and the single networked spawn are
    // those of the first zone. The one avatar owned now is the local one.
    EXPECT_EQ(Count("JoinRandomRoom"), 1u);
    EXPECT_EQ(Count("Instantiate MaleNetworkPlayer"), 1u);
    EXPECT_EQ(AvatarsOwnedHere(), 1u);
    EXPECT_EQ(Hub()->player->GetComponent<NetworkView>(), nullptr) << "the hall is entered alone";
    EXPECT_EQ(PopupScript::s_popup.get(), nullptr);
}

// Known fault: +1 on every return to the matchmaking server and -1 only on disconnect drifted.
TEST_F(WorldSession, TheLiveCountReturnsToItsStartWhicheverWayTheVisitorLeaves) {
    // A leave function only begins the way out or brings it to its last step; the loop below waits
    // for the lobby.
    struct Path {
        const char* name;
        std::function<void()> leave;
    };
    const std::vector<Path> paths = {
        {"lobby button in a room", [] { PressLobbyButton(); }},
        {"lobby button after a zone entered alone",
         [this] {
             extraVisitors = TestConfig().maxCCU;
             ChangeZone("Exhibitor_Hall_01");
             RunUntil([&] { return Entered(); }, 1500);
             PressLobbyButton();
         }},
        {"focus lost and back, then the lobby button",
         [this] {
             engine.SetApplicationFocus(false);
             Frames(2);
             engine.SetApplicationFocus(true);
             // Leaves time for the check that follows regained focus, so the button is pressed in
             // a settled room.
             Wait(1.5);
             PressLobbyButton();
         }},
        {"connection lost, popup OK",
         [this] {
             service->DropConnection();
             RunUntil([] { return PopupScript::s_popup && PopupScript::s_popup->isVisible(); });
             // The popup's OK is part of this path: losing the connection alone does not bring the
             // visitor back to the lobby.
             PopupScript::OnOKButtonClick();
         }},
        {"two zone changes, then the lobby button",
         [this] {
             ChangeZone("Exhibitor_Hall_01");
             RunUntil([&] { return Entered() && service->InRoom(); }, 1500);
             ChangeZone("Exterior Scene");
             RunUntil([&] { return Entered() && service->InRoom(); }, 1500);
             PressLobbyButton();
         }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        // The counters belong to the fixture, not to a pass. Without this the visitors of the path
        // that enters a zone alone would keep later passes out of a room.
        liveCount = 0;
        extraVisitors = 0;
        EnterExterior();
        // Being counted first is what gives the later 0 its meaning: one change up was matched by
        // one down. A visitor never counted would also end at 0.
        ASSERT_EQ(liveCount, 1);
        path.leave();
        RunUntil([] { return InLobby(); }, 600);
        Frames(3);
        EXPECT_EQ(liveCount, 0);
        EXPECT_FALSE(service->IsConnected());
        for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects()) {
            Destroy(root);
        }
        if (GameObject* holders = GameObject::Find("Holders")) {
            Destroy(holders);
        }
        Frames(2);
        // Leaving sets this static, and the fixture's constructor clears it only once per test, so
        // each pass clears it for the next.
        MP::sceneSwitchType = Zelvo::Project::Scripts::Multiplayer::SceneSwitchType::None;
    }
}

// Known fault: the flag of the planned leave outlived the room change and hid a later failure.
TEST_F(WorldSession, AConnectionLostAfterAZoneChangeStillShowsThePopup) {
    struct Case {
        const char* what;
        int othersLive;  // at the limit the next zone is entered alone
    };
    for (const Case c : {Case{"shared to shared", 0}, Case{"shared to alone", TestConfig().maxCCU}}) {
        SCOPED_TRACE(c.what);
        // Back to 0 before entering, so the first zone is shared in both cases; the case's own
        // number applies only to the zone change.
        extraVisitors = 0;
        EnterExterior();
        extraVisitors = c.othersLive;
        ChangeZone("Exhibitor_Hall_02");
        RunUntil([&] { return Entered(); }, 1500);
        // Lets the planned leave of the old room run out. With no popup by then, the one that
        // follows can only come from the dropped connection.
        Wait(3.0);
        ASSERT_EQ(PopupScript::s_popup.get(), nullptr);
        service->DropConnection();
        RunUntil([] { return PopupScript::s_popup && PopupScript::s_popup->isVisible(); }, 300);
        ASSERT_NE(PopupScript::s_popup.get(), nullptr);
        EXPECT_EQ(PopupScript::s_popup->title(), "Disconnected");
        PopupScript::OnOKButtonClick();
        RunUntil([] { return InLobby(); }, 600);
        Frames(3);
        // The next case enters the world afresh in the same engine, so the lobby's objects and the
        // holders go first.
        for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects()) {
            Destroy(root);
        }
        if (GameObject* holders = GameObject::Find("Holders")) {
            Destroy(holders);
        }
        Frames(2);
    }
}

TEST_F(WorldSession, AConnectionLostInTheFirstZoneOfALaterVisitStillShowsThePopup) {
    // Set after the fixture's constructor has cleared it and before the world opens, which makes
    // this visit start with a leftover value. It must not pass for a planned exit when the
    // connection drops.
    MP::sceneSwitchType =
        Zelvo::Project::Scripts::Multiplayer::SceneSwitchType::Home;  // the last visit's exit
    EnterExterior();
    service->DropConnection();
    RunUntil([] { return PopupScript::s_popup && PopupScript::s_popup->isVisible(); }, 300);
    ASSERT_NE(PopupScript::s_popup.get(), nullptr);
    EXPECT_EQ(PopupScript::s_popup->title(), "Disconnected");
}

TEST_F(WorldSession, TheLobbyButtonInARoomLeavesTheRoomFirstAndShowsNoPopup) {
    EnterExterior();
    PressLobbyButton();
    // No frame has run since the click, so this sees only what the click did by itself.
    EXPECT_FALSE(InLobby()) << "nothing loads before the service reports the room left";
    RunUntil([] { return InLobby(); }, 600);
    EXPECT_EQ(PopupScript::s_popup.get(), nullptr);
    // This visitor was the only one in the room, so the hub drops the room once it is left. A room
    // still listed would mean the lobby loaded without leaving.
    EXPECT_TRUE(rooms->Rooms().empty());
}

TEST_F(WorldSession, ALostConnectionShowsTheDisconnectPopupAndOkReturnsToTheLobbyASecondLater) {
    EnterExterior();
    service->DropConnection();
    RunUntil([] { return PopupScript::s_popup && PopupScript::s_popup->isVisible(); });
    ASSERT_NE(PopupScript::s_popup.get(), nullptr);
    EXPECT_EQ(PopupScript::s_popup->title(), "Disconnected");
    EXPECT_EQ(PopupMessage(), "Server is not responding. Please try again later.");
    PopupScript::OnOKButtonClick();
    // The load is due one second after OK: at 0.9 s the world still has to be open, and the wait
    // below sees it go.
    Wait(0.9);
    EXPECT_FALSE(InLobby());
    RunUntil([] { return InLobby(); }, 300);
}

TEST_F(WorldSession, WithoutAnyAnswerTheConnectTimerShowsThePopupAfterTwentySeconds) {
    // Has to come before the world opens, so that not even the answer to the connect request gets
    // through.
    service->HoldEvents(true);
    CreateHolders();
    OpenWorld("Exterior Scene");
    Wait(19.0);
    EXPECT_EQ(PopupScript::s_popup.get(), nullptr);
    // Brings the clock to 20.5 s, just past the limit of twenty, after 19 s without a popup.
    Wait(1.5);
    ASSERT_NE(PopupScript::s_popup.get(), nullptr);
    EXPECT_EQ(PopupScript::s_popup->title(), "Disconnected");
    EXPECT_EQ(PopupMessage(), "Server is not responding. Please try again later.");
    // The timer also gives up the connection attempt, so an answer that comes late finds nobody
    // waiting.
    EXPECT_EQ(service->Operations().back(), "Disconnect");
}

// Known fault: a zone without spawn points used to leave the loader up for ever.
TEST_F(WorldSession, AZoneWithoutSpawnPointsEndsInThePopupInsteadOfAnEndlessLoader) {
    CreateHolders();
    // The scene loads normally but holds only a plain object, so the failure comes from the search
    // for a spawn point and not from the load.
    SceneManager::Register("Empty Zone", [](Scene) { GameObject::Create("Nothing"); });
    OpenWorld("Empty Zone");
    RunUntil([] { return PopupScript::s_popup && PopupScript::s_popup->isVisible(); }, 1500);
    ASSERT_NE(PopupScript::s_popup.get(), nullptr);
    // The connect timer fires only at twenty seconds, so a popup before ten shows that the missing
    // spawn points were noticed directly.
    EXPECT_LT(Time::time(), 10.0) << "not left to the connect timer";
    EXPECT_EQ(PopupScript::s_popup->title(), "Disconnected");
    EXPECT_EQ(Hub()->player.get(), nullptr);
    PopupScript::OnOKButtonClick();
    RunUntil([] { return InLobby(); }, 600);
}

// Known fault: the old zone's avatar stays until its room is left and used to open views of the new zone.
TEST_F(WorldSession, TheOldZonesAvatarFiresNoTriggerWhileTheNextZoneLoads) {
    EnterExterior();
    // A plain pointer is enough only because the avatar lives on until its room is left. The steps
    // below stay inside that time, before the new zone's room is joined.
    GameObject* old = Hub()->player.get();
    ChangeZone("Exhibitor_Hall_01");
    ASSERT_NE(old->GetComponent<CharacterTriggerController>(), nullptr);
    // Checked without a frame in between: the trigger has to be off from the moment the change is
    // asked for.
    EXPECT_FALSE(old->GetComponent<CharacterTriggerController>()->enabled());
    RunUntil([] { return SceneManager::GetSceneByName("Exhibitor_Hall_01").isLoaded(); }, 600);
    Frames(2);
    GameObject* gate = GameObject::Find("NextGalleryGate");
    ASSERT_NE(gate, nullptr);
    // Puts the old avatar right on a gate of the new zone, where an enabled trigger would open the
    // gallery view.
    old->transform().SetPosition(gate->transform().position());
    // Gives the overlap several frames to be noticed, so the hidden view is not just a check made
    // too early.
    Frames(5);
    EXPECT_TRUE(Hub()->showNextGalleryView->isHidden());
}

TEST_F(WorldSession, WalkingIntoTheHallEntranceOffersAGalleryAndItsButtonLoadsAHall) {
    EnterExterior();
    auto* joystick = Hub()->playerController.get();
    joystick->OnBeginDrag({500, 500});
    joystick->OnDrag({500, 600});  // straight up: north, where the entrance is
    // The stick stays held while frames run, so the avatar keeps walking until the entrance opens
    // the view. Ending the drag earlier would stop it short.
    RunUntil([&] { return Hub()->randomGalleryView->isVisible(); }, 300);
    joystick->OnEndDrag();
    auto* go = UI::FindUIElement<UI::Button>("RandomGalleryButton");
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(go->Click());
    RunUntil([&] { return Entered() && service->InRoom(); }, 1500);
    // Which hall is picked is left open, so only the common beginning of the hall names is
    // compared.
    EXPECT_EQ(service->CurrentRoomName().rfind("Exhibitor_Hall_0", 0), 0u);
    // The hall asked for the category (which spends categorySlug); the base scene's copy stays.
    EXPECT_EQ(Zelvo::Project::Scripts::Menu_Scene::Events::ExhibitorInfoHolder::Instance()
                  ->categorySlugForBaseScene,
              "made-in-bangladesh");
    const auto& sent = http->Requests();
    // The log also holds the counter's requests and others, so the category request is searched
    // for and not expected at a fixed place.
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const auto& r) {
        return r.request.url == kBase + "/api/exhibitor-category/made-in-bangladesh";
    }));
}

TEST_F(WorldSession, TheMemorialZoneIsWalkedInFirstPersonAndTheOthersInThirdPerson) {
    CreateHolders();
    OpenWorld("Tovan Zone Scene");
    RunUntil([&] { return Entered(); }, 1200);
    EXPECT_TRUE(Hub()->playerController->isFirstPersonView);
    // Gives the camera time to reach its first-person distance before it is compared.
    Wait(2.0);
    EXPECT_FLOAT_EQ(Hub()->camController->distance, -0.25f);
    ChangeZone("Exterior Scene");
    RunUntil([&] { return Entered(); }, 1500);
    // Checks that first person is undone: the controller and the camera outlast the zone, so a
    // setting that is not put back would carry over.
    EXPECT_FALSE(Hub()->playerController->isFirstPersonView);
    EXPECT_FLOAT_EQ(Hub()->camController->distance, 1.5f);
}

TEST_F(WorldSession, ConnectionDataIsCreatedEmptyAndPendingRequestsDoNotSurviveAReload) {
    EnterExterior();
    const std::string path = Hub()->ConnectionDataPath();
    EXPECT_EQ(Files::ReadAllText(path).Value(), R"({"acceptedBy":[],"rejectedBy":[],"requestSentTo":[]})");
    // One accepted visitor and one open request go through a store and a load. The load fills the
    // lists from the file but comes back with requestSentTo empty, so a request does not stay
    // pending from one session to the next.
    Hub()->connectionData.acceptedBy = {"Rafi//@-//7"};
    Hub()->connectionData.requestSentTo = {"Mina//@-//9"};
    Hub()->StoreConnectionData();
    Hub()->LoadConnectionData();
    EXPECT_EQ(Hub()->connectionData.acceptedBy, std::vector<std::string>{"Rafi//@-//7"});
    EXPECT_TRUE(Hub()->connectionData.requestSentTo.empty());
    EXPECT_NE(Files::ReadAllText(path).Value().find("Mina"), std::string::npos) << "the file keeps it";
}

}  // namespace

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::PopupScript;

// The lobby scene is not registered here, so these tests end while the visitor is still in the
// world.
class WorldEdges : public WorldTest::Fixture {};

TEST_F(WorldEdges, RegainingFocusAfterTheAvatarWasLostShowsTheDisconnectPopup) {
    CreateHolders();
    OpenWorld("Exterior Scene");
    RunUntil([&] { return Entered(); }, 1200);
    engine.SetApplicationFocus(false);
    // No frame has run since focus was lost, so the visitor has to be taken off the count within
    // the call itself.
    EXPECT_EQ(liveCount, 0) << "a visitor in the background is not live";
    Destroy(Hub()->player.get());  // the room was lost meanwhile
    // The destruction has to be carried out before focus returns, so that the hub's player reads
    // as empty by then.
    Frames(2);
    engine.SetApplicationFocus(true);
    Wait(1.2);
    ASSERT_NE(PopupScript::s_popup.get(), nullptr);
    EXPECT_EQ(PopupScript::s_popup->title(), "Disconnected");
    EXPECT_EQ(PopupMessage(), "Failed to connect. Please try again later.");
    // A return that ends in the popup must not count the visitor again.
    EXPECT_EQ(liveCount, 0);
}

TEST_F(WorldEdges, AVisitorWithoutANameIsShownAsUserAndANumberBelow99) {
    CreateHolders();
    // Goes between the two calls: CreateHolders would write the name back, and the world takes the
    // nickname while it opens.
    Zelvo::Project::Scripts::Auth_Scene::UserInfo::Instance()->userInfoResponse.data.name.clear();
    OpenWorld("Exterior Scene");
    RunUntil([&] { return Entered(); }, 1200);
    const std::string nick = service->NickName();
    ASSERT_EQ(nick.rfind("user", 0), 0u) << nick;
    // Skips the four letters of "user" and reads the rest, so "user57" gives 57. Without a number
    // after the word, stoi throws and the test fails.
    EXPECT_LT(std::stoi(nick.substr(4)), 99);
}

TEST_F(WorldEdges, AStoredVolumeOfZeroOpensTheWorldWithTheMusicOff) {
    // Stored before the world opens, since the toggles take their state from it on the way in.
    settings.SetFloat("Volume", 0.f);
    CreateHolders();
    OpenWorld("Exterior Scene");
    // Half a second is enough because the music toggles do not wait for the room or the avatar.
    Wait(0.5);
    EXPECT_TRUE(Hub()->musicOffToggle->isOn());
    EXPECT_FALSE(Hub()->musicOnToggle->isOn());
}

}  // namespace

namespace {

using namespace Expo::Platform;

class FullRooms : public WorldTest::Fixture {};

TEST_F(FullRooms, TheThirteenthVisitorOfAZoneGetsARoomOfItsOwn) {
    // Keeps the twelve clients alive to the end of the test. The subscriptions are declared after
    // them and are therefore destroyed first.
    std::vector<std::shared_ptr<LocalRealtimeService>> twelve;
    std::vector<Subscription> polled;
    RoomOptions options;
    options.customRoomProperties = {{"Scene", "Exterior Scene"}};
    options.customRoomPropertiesForLobby = {"Scene"};
    options.maxPlayers = 12;
    // The first client creates the room and the other eleven find it by the Scene property, 1 + 11
    // = 12, which fills it. Each is waited for before the next starts, so none searches before the
    // room exists.
    for (int i = 0; i < 12; ++i) {
        auto client = std::make_shared<LocalRealtimeService>(rooms);
        polled.push_back(engine.AddIoSource(*client));
        client->SetGameVersion(WorldTest::TestConfig().gameVersion);
        client->ConnectUsingSettings({});
        RunUntil([&] { return client->IsConnectedAndReady(); });
        if (i == 0) {
            client->CreateRoom("Exterior Scene1", options);
        } else {
            client->JoinRandomRoom({{"Scene", "Exterior Scene"}}, 12);
        }
        RunUntil([&] { return client->InRoom(); });
        twelve.push_back(client);
    }
    // Confirms the starting point, one room with no place left. With a place free, the visitor
    // below would join it and the test would show nothing.
    ASSERT_EQ(rooms->Rooms().size(), 1u);
    ASSERT_EQ(rooms->Rooms().front().playerCount, 12u);
    CreateHolders();
    OpenWorld("Exterior Scene");
    RunUntil([&] { return Entered(); }, 1200);
    // The random join finds no place, so the visitor creates a room for the same zone under
    // another name. That failed join is part of the normal way in and must not bring up the popup.
    EXPECT_NE(service->CurrentRoomName(), "Exterior Scene1");
    EXPECT_EQ(service->CurrentRoomName().rfind("Exterior Scene", 0), 0u);
    EXPECT_EQ(rooms->Rooms().size(), 2u);
    EXPECT_EQ(Zelvo::Project::Scripts::Core::PopupScript::s_popup.get(), nullptr);
}

}  // namespace
