// Start-up against the stand-in exhibition backend over real HTTP on loopback, with
// the fast-forward clock: the app goes from its first scene to "Auth Scene", or stays
// at the update popup when the backend announces a newer version.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <unistd.h>
#include <memory>
#include <string>

#include "app/AllUrls.h"
#include "app/PopupScript.h"
#include "common/user_store.h"
#include "e2e/peer_settings.h"
#include "exhibition/exhibition_server.h"
#include "exhibition/settings.h"
#include "platform/curl/curl_http.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "scenes/StartScenes.h"

namespace {

using namespace Expo::Platform;
namespace Exhibition = Expo::Services::Exhibition;
using Zelvo::Project::Scripts::Core::PopupScript;

class StartupTest : public testing::Test {
protected:
    void StartBackend(const std::string& announcedVersion) {
        const Exhibition::ExhibitionSettings settings =
            E2e::PeerSettings("e2e-app", "e2e-secret", announcedVersion);
        server = std::make_unique<Exhibition::ExhibitionServer>(settings, users);
        server->Start("127.0.0.1", 0);

        config.backendBaseUrl = server->BaseUrl();
        config.tokenUserName = "e2e-app";
        config.tokenPassword = "e2e-secret";
        config.appVersion = "1.2";
        config.gameVersion = "1";
        config.maxCCU = 12;
        config.dataFolder =
            (std::filesystem::temp_directory_path() / ("expo-e2e-startup-" + std::to_string(::getpid())))
                .string();
        config.sessionCipherKey = "0123456789abcdef0123456789abcdef";
        ASSERT_TRUE(Files::SetDataFolder(config.dataFolder).Ok());
        Zelvo::Project::Scripts::Core::AllUrls::Initialise(config);
        device.SetAppVersion(config.appVersion);
        device.ForceReachability(true);

        engine = std::make_unique<Engine>(std::make_unique<FastForwardClock>());
        io = engine->AddIoSource([t = http] { t->Poll(); }, [t = http] { return t->Busy(); });
        Expo::Scenes::RegisterStartScenes(config);
        SceneManager::Register("Auth Scene", [](Scene) {});  // built elsewhere; a stand-in here
        SceneManager::LoadSceneAsync(Expo::Scenes::kSplashScene);
    }

    // Runs the app until done holds; fails after a bound of frames and of real time.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        return engine->RunUntil([&] { return done() || std::chrono::steady_clock::now() > deadline; },
                                200000) &&
               done();
    }
    static std::string Active() { return SceneManager::GetActiveScene().name(); }

    void TearDown() override {
        io.Reset();
        engine.reset();
        if (server) {
            server->Stop();
        }
    }

    Expo::Services::UserStore users{":memory:"};
    std::unique_ptr<Exhibition::ExhibitionServer> server;
    Config config;
    Device device;
    SettingsStore settings{"e2e_startup_settings.json"};
    Services::Scoped services{device, settings};
    std::shared_ptr<CurlHttpTransport> http = std::make_shared<CurlHttpTransport>();
    Http::ScopedTransport scopedHttp{http};
    std::unique_ptr<Engine> engine;
    Subscription io;
};

TEST_F(StartupTest, FromTheSplashToAuthScene) {
    StartBackend("1.2");
    ASSERT_TRUE(RunUntil([] { return Active() == "App Version Check Scene"; }));
    EXPECT_GE(Time::time(), 14.0);  // the splash's time passed in engine time
    ASSERT_TRUE(RunUntil([] { return Active() == "Auth Scene"; }));
    EXPECT_EQ(PopupScript::s_popup.get(), nullptr);
}

TEST_F(StartupTest, ANewerServerVersionKeepsTheAppAtTheUpdatePopup) {
    StartBackend("1.10");
    ASSERT_TRUE(RunUntil([] {
        auto* popup = PopupScript::s_popup.get();
        return popup != nullptr && popup->isVisible() && popup->title() == "Update App";
    }));
    const double shownAt = Time::time();
    ASSERT_TRUE(RunUntil([&] { return Time::time() > shownAt + 60; }));
    EXPECT_EQ(Active(), "App Version Check Scene");
    ASSERT_NE(PopupScript::s_popup.get(), nullptr);
    EXPECT_EQ(PopupScript::s_popup->title(), "Update App");
}

}  // namespace
