// A fresh engine with the scripted HTTP transport polled each frame, the endpoint
// table pointed at a test backend, and the process-wide holders of the first scene.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "account/GetJwtToken.h"
#include "account/JwtTokenData.h"
#include "app/AppManager.h"
#include "app/UserInfo.h"
#include "platform/engine.h"
#include "support/scripted_engine_fixture.h"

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

class Fixture : public TestSupport::ScriptedEngineFixture {
protected:
    Fixture() : ScriptedEngineFixture("app_test_settings.json", TestConfig()) { device.SetAppVersion("1.2"); }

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
};

inline std::string Url(const std::string& path) {
    return kBase + path;
}

}  // namespace AppTest
