// A fresh engine with the scripted HTTP transport polled each frame, the endpoint
// table pointed at a test backend, and the process-wide holders of the first scene.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "account/GetJwtToken.h"
#include "account/JwtTokenData.h"
#include "app/AllUrls.h"
#include "app/AppManager.h"
#include "app/UserInfo.h"
#include "platform/engine.h"
#include "platform/headless/scripted_http.h"
#include "platform/http.h"
#include "platform/services.h"

namespace AppTest {

inline const std::string kBase = "http://backend.test";

inline Expo::Platform::Config TestConfig() {
    Expo::Platform::Config c;
    c.backendBaseUrl = kBase;
    c.dataFolder = "/tmp/expo-app-test";
    c.sessionCipherKey = "0123456789abcdef0123456789abcdef";
    c.tokenUserName = "app-user";
    c.tokenPassword = "app-secret";
    c.appVersion = "1.2";
    c.gameVersion = "test-1";
    c.maxCCU = 12;
    return c;
}

class Fixture : public testing::Test {
protected:
    Fixture() : m_services(device, settings) {
        Zelvo::Project::Scripts::Core::AllUrls::Initialise(TestConfig());
        device.ForceReachability(true);
        device.SetAppVersion("1.2");
        m_io = engine.AddIoSource([t = http] { t->Poll(); }, [t = http] { return t->Busy(); });
    }

    // The holders the first scene creates, on one kept object.
    void CreateHolders() {
        using namespace Expo::Platform;
        GameObject& go = GameObject::Create("Holders");
        go.AddComponent<Zelvo::Project::Scripts::Core::AppManager>();
        go.AddComponent<Zelvo::Project::Scripts::Auth_Scene::UserInfo>();
        auto& token = go.AddComponent<Zelvo::Project::Scripts::Auth_Scene::Jwt::GetJwtToken>();
        token.auth_userName = "app-user";
        token.auth_password = "app-secret";
        go.AddComponent<Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.RunFrame(1.0 / 60);
        }
    }
    // Runs frames until done holds; fails loudly after a bound instead of hanging.
    void RunUntil(const std::function<bool()>& done, std::int64_t maxFrames = 2000) {
        ASSERT_TRUE(engine.RunUntil(done, maxFrames)) << "condition never held";
    }

    Expo::Platform::Device device;
    Expo::Platform::SettingsStore settings{"app_test_settings.json"};
    Expo::Platform::Services::Scoped m_services;
    Expo::Platform::Engine engine;
    std::shared_ptr<Expo::Platform::ScriptedHttpTransport> http =
        std::make_shared<Expo::Platform::ScriptedHttpTransport>();
    Expo::Platform::Http::ScopedTransport m_scoped{http};
    Expo::Platform::Subscription m_io;
};

inline std::string Url(const std::string& path) {
    return kBase + path;
}

}  // namespace AppTest
