// A fresh engine with the scripted HTTP transport, the endpoint table pointed at a
// test backend, the process-wide holders (with a service token and a user token),
// and the lobby's objects built by a scene load, as the app builds them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/GetJwtToken.h"
#include "account/JwtTokenData.h"
#include "app/AppManager.h"
#include "app/UserInfo.h"
#include "lobby/EventsInfoHolder.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "lobby/ReferenceManagerMenu.h"
#include "media/VideoLinkHolder.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "scenes/MenuScene.h"
#include "scenes/MenuSceneObjects.h"
#include "support/scripted_engine_fixture.h"

namespace LobbyTest {

inline const std::string kBase = "http://backend.test";

inline std::string Url(const std::string& pathAndQuery) {
    return kBase + pathAndQuery;
}

inline std::string Ok(const std::string& data) {
    return R"({"statusCode":800200,"message":"ok","data":)" + data + "}";
}

inline Expo::Platform::Config TestConfig() {
    Expo::Platform::Config c;
    c.backendBaseUrl = kBase;
    c.dataFolder = "/tmp/expo-lobby-test";
    return c;
}

class Fixture : public TestSupport::ScriptedEngineFixture {
protected:
    Fixture() : ScriptedEngineFixture("lobby_test_settings.json", TestConfig()) {}

    // The holders the first scene creates, with tokens already held.
    void CreateHolders(const std::string& serviceToken = "service-token",
                       const std::string& userToken = "user-token") {
        using namespace Expo::Platform;
        GameObject& go = GameObject::Create("Holders");
        go.AddComponent<Zelvo::Project::Scripts::Core::AppManager>();
        auto& user = go.AddComponent<Zelvo::Project::Scripts::Auth_Scene::UserInfo>();
        user.loginInfo.authToken = userToken;
        auto& request = go.AddComponent<Zelvo::Project::Scripts::Auth_Scene::Jwt::GetJwtToken>();
        request.auth_userName = "app-user";
        request.auth_password = "app-secret";
        auto& token = go.AddComponent<Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData>();
        token.jwtTokenResponse.data.access_token = serviceToken;
        token._getJwtToken = &request;
        GameObject::Create("VideoLinkHolder")
            .AddComponent<Zelvo::Project::Scripts::Video_Player_Scene::VideoLinkHolder>();
    }

    // Builds the lobby's objects in a scene of their own and runs until it is loaded.
    void LoadLobby() {
        using namespace Expo::Platform;
        SceneManager::Register("Lobby Under Test",
                               [this](Scene) { lobby = Expo::Scenes::BuildMenuSceneObjects(); });
        auto op = SceneManager::LoadSceneAsync("Lobby Under Test");
        ASSERT_TRUE(op);
        RunUntil([op] { return op->isDone(); });
        Frames(2);
    }

    // The app's "Menu Scene" itself, with its button handler.
    void LoadMenuScene() {
        using namespace Expo::Platform;
        Expo::Scenes::RegisterMenuScene();
        auto op = SceneManager::LoadSceneAsync(Expo::Scenes::kMenuScene);
        ASSERT_TRUE(op);
        RunUntil([op] { return op->isDone(); });
        Frames(2);
    }
    std::string ActiveScene() const { return Expo::Platform::SceneManager::GetActiveScene().name(); }

    void Seconds(double s) { engine.Advance(s); }

    // Requests sent so far whose URL starts with the prefix.
    std::vector<std::string> Sent(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& r : http->Requests()) {
            if (r.request.url.rfind(prefix, 0) == 0) {
                out.push_back(r.request.method + " " + r.request.url);
            }
        }
        return out;
    }

    template <class T>
    T* Find(const std::string& nameOrPath) {
        return Expo::Platform::UI::FindUIElement<T>(nameOrPath);
    }
    bool Tap(const std::string& name) {
        Expo::Platform::GameObject* o = Expo::Platform::UI::FindUIObject(name);
        return o != nullptr && Expo::Platform::UI::SendPointerClick(*o);
    }
    bool Shown(const std::string& viewName) {
        auto* v = Find<Expo::Platform::UI::UIView>(viewName);
        return v != nullptr && v->isShownInDump();
    }
    Zelvo::Project::Scripts::Menu_Scene::Events::EventsInfoHolder& Events() {
        return *Zelvo::Project::Scripts::Menu_Scene::Events::EventsInfoHolder::Instance();
    }
    Zelvo::Project::Scripts::Video_Player_Scene::VideoLinkHolder& Links() {
        return *Zelvo::Project::Scripts::Video_Player_Scene::VideoLinkHolder::Instance();
    }

    Expo::Scenes::MenuSceneObjects lobby;
};

}  // namespace LobbyTest
