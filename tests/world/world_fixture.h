// The shared world on a fresh engine with the virtual clock: the holders of the first
// scene, the scripted HTTP transport answering the live count like the backend (a sum of
// the changes it received), the in-process realtime service, and the world's scenes
// registered from data/zones/.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "account/GetJwtToken.h"
#include "account/JwtTokenData.h"
#include "app/AppManager.h"
#include "app/PopupScript.h"
#include "app/UiManagerSceneLoad.h"
#include "app/UserInfo.h"
#include "avatar/CharacterInfoHolder.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "platform/files.h"
#include "platform/headless/local_chat.h"
#include "platform/headless/local_realtime.h"
#include "platform/realtime.h"
#include "platform/ui.h"
#include "scenes/MultiplayerBaseScene.h"
#include "support/scripted_engine_fixture.h"
#include "world/MultiplayerCounterManager.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/MultiplayerSceneHandler.h"

namespace WorldTest {

inline const std::string kBase = "http://backend.test";
// Built from kBase, so it has to stay below it: the two are initialized in the order they are
// written.
inline const std::string kCounterUrl = kBase + "/api/live-multiplayer-users";

// Builds a new Config at each call. The folder depends only on the process id, so the constructor
// and the destructor reach the same path without sharing an object.
inline Expo::Platform::Config TestConfig() {
    Expo::Platform::Config c;
    c.backendBaseUrl = kBase;
    // One folder per process: CTest runs the cases of this suite side by side.
    c.dataFolder =
        (std::filesystem::temp_directory_path() / ("expo-world-test-" + std::to_string(::getpid()))).string();
    c.gameVersion = "1.0";
    c.maxCCU = 100;
    return c;
}

class Fixture : public TestSupport::ScriptedEngineFixture {
protected:
    using MP = Zelvo::Project::Scripts::Multiplayer::MultiplayerSceneHandler;

    // The members below are already built when this body runs, so both in-process services are the
    // current ones before the engine starts to poll them.
    Fixture() : ScriptedEngineFixture("world_test_settings.json", TestConfig()) {
        // These statics outlive a test when several run in one process, so they are put back here.
        // A test that wants a leftover value has to set it after construction.
        MP::sceneSwitchType = Zelvo::Project::Scripts::Multiplayer::SceneSwitchType::None;
        MP::additiveSceneType = Zelvo::Project::Scripts::Multiplayer::AdditiveSceneType::NonNetworkScene;
        Zelvo::Project::Scripts::Menu_Scene::MultiplayerCounter::MultiplayerCounterManager::s_counted = false;
        (void)Expo::Platform::Files::SetDataFolder(TestConfig().dataFolder);
        (void)Expo::Platform::Files::Delete(
            Zelvo::Project::Scripts::Core::AllUrls::ConnectionDataDestination);
        // Kept as a member so that a test which wraps the service can reset it and have the
        // wrapper polled instead.
        m_realtime = engine.AddIoSource(*service);
        chat->SetGameVersion(TestConfig().gameVersion);
        m_chatSource = engine.AddIoSource(*chat);
        // One rule answers each POST to the counter address, whatever its body. A body of value=1
        // or value=-1 moves the sum, and another body counts as a read and leaves it alone.
        http->Reply(
            Expo::Platform::HttpMatch::Exact("POST", kCounterUrl),
            [this](const Expo::Platform::HttpRequest& r) {
                ++counterRequests;
                if (r.body == "value=1") {
                    ++liveCount;
                } else if (r.body == "value=-1") {
                    --liveCount;
                } else {
                    ++countReads;
                }
                // The reply carries the sum after this request plus the visitors counted
                // elsewhere: with liveCount 1 and extraVisitors 99 the data field is 100.
                return Expo::Platform::HttpResponse::FromStatus(
                    200, R"({"statusCode":800200,"message":"ok","data":)" +
                             std::to_string(liveCount + extraVisitors) + "}");
            },
            Expo::Platform::ScriptedHttpTransport::Times::Always);
    }

    // The error_code form of remove_all reports failure without throwing, which matters in a
    // destructor.
    ~Fixture() override {
        std::error_code ec;
        std::filesystem::remove_all(TestConfig().dataFolder, ec);
    }

    // Has to run before OpenWorld, since the world reads these holders. They sit on one object
    // named "Holders" that survives scene loads, so a test that enters the world more than once
    // has to destroy it between visits.
    void CreateHolders(bool male = true) {
        using namespace Expo::Platform;
        GameObject& go = GameObject::Create("Holders");
        auto& app = go.AddComponent<Zelvo::Project::Scripts::Core::AppManager>();
        app.gameVersion = TestConfig().gameVersion;
        app.maxCCU = TestConfig().maxCCU;
        app.isMaleAvatar = male;
        auto& user = go.AddComponent<Zelvo::Project::Scripts::Auth_Scene::UserInfo>();
        // Name and id reach the room chat as "Nadia//@-//42", and the name is also the realtime
        // nickname.
        user.userInfoResponse.data.name = "Nadia";
        user.userInfoResponse.data.id = 42;
        auto& request = go.AddComponent<Zelvo::Project::Scripts::Auth_Scene::Jwt::GetJwtToken>();
        auto& token = go.AddComponent<Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData>();
        token.jwtTokenResponse.data.access_token = "service-token";
        token._getJwtToken = &request;
        auto& avatars =
            go.AddComponent<Zelvo::Project::Scripts::Character_Customization_Scene::CharacterInfoHolder>();
        avatars.maleAvatarInfo = {1, 1, 0, 0, -1, -1, -1, -1, 0};
        go.AddComponent<Zelvo::Project::Scripts::Menu_Scene::Events::ExhibitorInfoHolder>();
        DontDestroyOnLoad(go);
    }

    // Opens the world at a zone, as the lobby's buttons do.
    void OpenWorld(const std::string& zone) {
        // The zone and the network flag are statics that the base scene picks up, so they are set
        // before the load begins. A failed assertion at the end leaves only this method, and the
        // calling test goes on.
        MP::initialAdditiveScene = zone;
        MP::m_connectToNetwork = true;
        Expo::Scenes::RegisterMultiplayerBaseScene(TestConfig());
        ASSERT_TRUE(Expo::Platform::SceneManager::LoadSceneAsync(Expo::Scenes::kMultiplayerBaseScene));
    }

    // Moves the engine's virtual clock on, so the tests can speak in seconds without spending
    // them.
    void Wait(double seconds) { engine.Advance(seconds); }

    static Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager* Hub() {
        return Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager::Instance();
    }
    // Gives false while no loader exists, so a world that has not opened yet does not pass for one
    // that has finished loading.
    static bool LoaderHidden() {
        auto* flow = Expo::Platform::FindObjectOfType<Zelvo::Project::Scripts::Core::UiManagerSceneLoad>();
        return flow != nullptr && flow->loaderUi && flow->loaderUi->isHidden();
    }
    static std::string PopupMessage() {
        auto* popup = Zelvo::Project::Scripts::Core::PopupScript::s_popup.get();
        return popup != nullptr ? popup->message() : std::string();
    }
    // The zone has been entered: the avatar stands in it and the loader is gone.
    bool Entered() const { return Hub() != nullptr && Hub()->player && LoaderHidden(); }

    // The order of these members matters: the service is built on the hub, the scope takes the
    // service, and destruction runs the other way round. Further clients built on this hub meet in
    // the same rooms.
    std::shared_ptr<Expo::Platform::LocalRealtimeHub> rooms =
        std::make_shared<Expo::Platform::LocalRealtimeHub>();
    std::shared_ptr<Expo::Platform::LocalRealtimeService> service =
        std::make_shared<Expo::Platform::LocalRealtimeService>(rooms);
    Expo::Platform::Realtime::ScopedService m_scopedRealtime{service};
    Expo::Platform::Subscription m_realtime;
    // The room text chat, in process.
    std::shared_ptr<Expo::Platform::LocalChatHub> chats = std::make_shared<Expo::Platform::LocalChatHub>();
    std::shared_ptr<Expo::Platform::LocalChatService> chat =
        std::make_shared<Expo::Platform::LocalChatService>(chats);
    Expo::Platform::RealtimeChat::ScopedService m_scopedChat{chat};
    Expo::Platform::Subscription m_chatSource;
    int liveCount = 0;      // the backend's sum of changes
    int extraVisitors = 0;  // visitors counted elsewhere
    // Counts changes and reads together, while countReads holds only the reads.
    int counterRequests = 0;
    int countReads = 0;
};

}  // namespace WorldTest
