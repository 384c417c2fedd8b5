// Scene flow: loads behind the loader view, unloads, and leaving a room before a
// scene change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/InternetChecker.h"
#include "app/SceneLoadManager.h"
#include "app/SwitchScene.h"
#include "app/UiManagerSceneLoad.h"
#include "app_fixture.h"
#include "chat/VoiceManager.h"
#include "platform/headless/local_realtime.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "scenes/SceneKit.h"
#include "world/MultiplayerSceneHandler.h"

namespace {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;
using Expo::Scenes::SceneKit::SceneFlow;
using Zelvo::Project::Scripts::App_Version_Check_Scene::SwitchScene;
using Zelvo::Project::Scripts::Multiplayer::MultiplayerSceneHandler;
using Zelvo::Project::Scripts::Multiplayer::SceneSwitchType;

class SceneFlowTest : public AppTest::Fixture {
protected:
    // The order matters: the realtime service is attached to the engine and the scenes are
    // registered before the first load. The constructor returns with "Start" active and its
    // components started, so tests can use flow directly.
    SceneFlowTest() {
        realtimeIo = engine.AddIoSource(*realtime);
        // This is a static, so a value left by an earlier test would otherwise carry over and
        // change what leaving a room does.
        MultiplayerSceneHandler::sceneSwitchType = SceneSwitchType::None;
        SceneManager::Register("Start", [this](Scene) {
            flow = Expo::Scenes::SceneKit::AddSceneFlow();
            Expo::Scenes::SceneKit::AddConnectivity(flow, /*checkContinuously=*/false, /*withPopup=*/false);
        });
        // Empty scenes are enough here, because the tests look only at which scenes are loaded or
        // active.
        for (const char* name : {"Zone A", "Zone B", "Menu Scene", "MultiplayerBaseScene"}) {
            SceneManager::Register(name, [](Scene) {});
        }
        SceneManager::LoadSceneAsync("Start");
        RunUntil([] { return SceneManager::GetActiveScene().name() == "Start"; });
        Frames(1);  // Start of the scene's components
    }
    static std::string Active() { return SceneManager::GetActiveScene().name(); }
    static bool Loaded(const std::string& name) { return SceneManager::GetSceneByName(name).isLoaded(); }

    // Puts the client in a room of the local service.
    void EnterRoom() {
        // ASSERT_ macros return from the enclosing function, so this helper has to be void.
        ASSERT_TRUE(realtime->ConnectUsingSettings({}));
        RunUntil([&] { return realtime->IsConnectedAndReady(); });
        RoomOptions options;
        options.maxPlayers = 12;
        ASSERT_TRUE(realtime->CreateRoom("Exterior Scene7", options));
        RunUntil([&] { return realtime->InRoom(); });
    }

    // Declared before the members that depend on it. Members are destroyed in reverse order, so
    // the subscription and the scoped service go before this pointer does.
    std::shared_ptr<LocalRealtimeService> realtime = std::make_shared<LocalRealtimeService>();
    Realtime::ScopedService scopedRealtime{realtime};
    Subscription realtimeIo;
    // Filled by the "Start" scene's setup function, so its pointers are usable only after that
    // scene has loaded.
    SceneFlow flow;
};

TEST_F(SceneFlowTest, LoadShowsTheLoaderAndResetsTheProgressTexts) {
    // Stale values are put in first; without them the reset could not be told from untouched
    // defaults.
    flow.uiManagerSceneLoad->currentMbText->SetText("12");
    flow.uiManagerSceneLoad->progressbar->SetFillAmount(0.7f);
    flow.sceneLoadManager->HandleSceneLoad("Zone A", true);
    UiManagerSceneLoad& ui = *flow.uiManagerSceneLoad;
    EXPECT_TRUE(ui.loaderUi->isShowing());
    // The reset follows the "Loading" text, so the message reads in lower case.
    EXPECT_EQ(ui.messageText->text(), "loading");
    EXPECT_EQ(ui.currentMbText->text(), "0");
    EXPECT_EQ(ui.totalMbText->text(), "calculating");
    EXPECT_EQ(ui.percentageText->text(), "0%");
    EXPECT_FLOAT_EQ(ui.progressbar->fillAmount(), 0.f);
    RunUntil([] { return Loaded("Zone A"); });
    EXPECT_EQ(Active(), "Start");  // additive: the current scene stays

    ui.loadCircle->InstantShow();
    // Hiding starts from a fully shown loader, so that the running hide animation can be seen
    // right after the call.
    RunUntil([&] { return ui.loaderUi->isVisible(); });
    ui.HideUiPanel();
    EXPECT_TRUE(ui.loadCircle->isHidden());  // at once
    EXPECT_TRUE(ui.loaderUi->isHiding());    // animated
}

// The manager keeps one completion callback, and the second call replaces it. Both scenes still
// load, but "A" is never reported and "B" is reported once.
TEST_F(SceneFlowTest, TwoLoadsInARowReportOnlyToTheSecondCallback) {
    std::vector<std::string> calls;
    flow.sceneLoadManager->HandleSceneLoad("Zone A", true, [&] { calls.push_back("A"); });
    flow.sceneLoadManager->HandleSceneLoad("Zone B", true, [&] { calls.push_back("B"); });
    RunUntil([] { return Loaded("Zone A") && Loaded("Zone B"); });
    Frames(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"B"}));
}

TEST_F(SceneFlowTest, UnloadReportsWhenDoneAndIgnoresAStrangerScene) {
    flow.sceneLoadManager->HandleSceneLoad("Zone A", true);
    RunUntil([] { return Loaded("Zone A"); });

    LogCapture log;
    int unknown = 0;
    // "Zone B" is registered but not loaded. The request is logged with the scene's name and its
    // callback is dropped, so a caller can't count on hearing back.
    flow.sceneLoadManager->UnloadScene("Zone B", [&] { ++unknown; });
    Frames(3);
    EXPECT_EQ(unknown, 0);
    EXPECT_TRUE(log.Contains("Zone B"));

    int done = 0;
    flow.sceneLoadManager->UnloadScene("Zone A", [&] { ++done; });
    // The unload takes time, so the callback must not have run yet when the call returns.
    EXPECT_EQ(done, 0);
    RunUntil([&] { return done == 1; });
    EXPECT_FALSE(Loaded("Zone A"));
    Frames(3);
    EXPECT_EQ(done, 1);
}

TEST_F(SceneFlowTest, OutsideARoomTheSwitchLoadsAtOnce) {
    GameObject::Create("VoiceManager").AddComponent<Voice::VoiceManager>();
    flow.switchScene->SwitchToScene("Menu Scene");
    EXPECT_EQ(flow.switchScene->sceneName, "Menu Scene");
    RunUntil([] { return Active() == "Menu Scene"; });
    // With no room to leave, the scene change needs no disconnect, even though a VoiceManager is
    // present.
    EXPECT_TRUE(realtime->Operations().empty());  // nothing asked of the service
}

// The switch has two halves: the call records Home as the reason and disconnects, and the
// service's report then triggers the load. Holding the events separates the halves so each can be
// checked.
TEST_F(SceneFlowTest, InARoomNothingLoadsUntilTheServiceReportsTheRoomLeft) {
    EnterRoom();
    GameObject& voice = GameObject::Create("VoiceManager");
    voice.AddComponent<Voice::VoiceManager>();
    // The Ref turns false once its object is destroyed, which makes the removal visible without
    // touching a dead object.
    Ref<GameObject> voiceRef(voice);
    realtime->HoldEvents(true);  // the report does not come yet

    flow.switchScene->SwitchToScene("Menu Scene");
    EXPECT_EQ(MultiplayerSceneHandler::sceneSwitchType, SceneSwitchType::Home);
    EXPECT_EQ(realtime->Operations().back(), "Disconnect");
    engine.Advance(30);
    EXPECT_EQ(Active(), "Start");  // still in the world
    EXPECT_FALSE(voiceRef);        // the voice object went at once

    realtime->HoldEvents(false);
    RunUntil([] { return Active() == "Menu Scene"; });
    EXPECT_EQ(MultiplayerSceneHandler::sceneSwitchType, SceneSwitchType::Home);  // not reset here
}

TEST_F(SceneFlowTest, ARoomLeftForAnotherReasonLoadsNothing) {
    EnterRoom();
    // Set after entering the room, so that the leave report finds a reason other than Home and no
    // menu scene is loaded.
    MultiplayerSceneHandler::sceneSwitchType = SceneSwitchType::MaxCcuHandling;
    ASSERT_TRUE(realtime->LeaveRoom());
    // Leaving a room keeps the client connected, unlike the disconnect of a scene switch, so the
    // wait is for both conditions.
    RunUntil([&] { return !realtime->InRoom() && realtime->IsConnectedAndReady(); });
    Frames(5);
    EXPECT_EQ(Active(), "Start");
}

TEST_F(SceneFlowTest, TheWorldOpensThroughTheServiceHalfASecondAfterTheLoader) {
    // Offline: the connectivity check runs now and nothing loads.
    device.ForceReachability(false);
    InternetChecker* checker = FindObjectOfType<InternetChecker>();
    ASSERT_NE(checker, nullptr);
    int unavailable = 0;
    Subscription sub = checker->internetUnavailable.Subscribe([&] { ++unavailable; });
    flow.switchScene->LoadMultiplayerBaseScene();
    EXPECT_EQ(unavailable, 1);
    // Two seconds is well past the half-second delay, so a load that had been scheduled while
    // offline would show up by now.
    engine.Advance(2);
    EXPECT_FALSE(flow.uiManagerSceneLoad->loaderUi->isShowing() ||
                 flow.uiManagerSceneLoad->loaderUi->isVisible());
    EXPECT_TRUE(realtime->Operations().empty());

    device.ForceReachability(true);
    flow.switchScene->LoadMultiplayerBaseScene();
    EXPECT_TRUE(flow.uiManagerSceneLoad->loaderUi->isShowing());
    // The delay is bracketed: at 0.4 seconds nothing has been asked of the service, and at 0.4 +
    // 0.2 = 0.6 seconds the load has been requested.
    engine.Advance(0.4);
    EXPECT_TRUE(realtime->Operations().empty());
    engine.Advance(0.2);
    ASSERT_FALSE(realtime->Operations().empty());
    // The world is loaded through the realtime service's LoadLevel, so the request appears among
    // its operations, and the scene replaces "Start" as the active one.
    EXPECT_EQ(realtime->Operations().back(), "LoadLevel MultiplayerBaseScene");
    RunUntil([] { return Active() == "MultiplayerBaseScene"; });
}

}  // namespace
