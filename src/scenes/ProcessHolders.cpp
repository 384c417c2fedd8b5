/*
 * Sets up four root objects, for application state, the service token, stream links and chat, and
 * copies config values into their components as these are attached. Nothing is returned or stored
 * here, so later code has to find the components by its own means. There is no test for objects
 * left by an earlier call: each call creates the whole set.
 */
#include "scenes/ProcessHolders.h"

#include "account/GetJwtToken.h"
#include "account/JwtTokenData.h"
#include "app/AppManager.h"
#include "app/UserInfo.h"
#include "chat/ExhibitorChatManager.h"
#include "chat/WebSocketConnectionManager.h"
#include "media/PushMessagingInitialize.h"
#include "media/VideoLinkHolder.h"
#include "platform/engine.h"

namespace Expo::Scenes {

using namespace Expo::Platform;

void CreateProcessHolders(const Config& config) {
    GameObject& app = GameObject::Create("AppManager");
    auto& appManager = app.AddComponent<Zelvo::Project::Scripts::Core::AppManager>();
    appManager.gameVersion = config.gameVersion;
    appManager.maxCCU = config.maxCCU;
    appManager.homePage = config.homePage;
    app.AddComponent<Zelvo::Project::Scripts::Auth_Scene::UserInfo>();
    // Push registration starts a second after the first scene, well before sign-in sends the token.
    app.AddComponent<PushMessagingInitialize>();

    GameObject& token = GameObject::Create("JwtToken");
    auto& request = token.AddComponent<Zelvo::Project::Scripts::Auth_Scene::Jwt::GetJwtToken>();
    request.auth_userName = config.tokenUserName;
    request.auth_password = config.tokenPassword;
    token.AddComponent<Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData>();

    GameObject::Create("VideoLinkHolder")
        .AddComponent<Zelvo::Project::Scripts::Video_Player_Scene::VideoLinkHolder>();

    // The exhibitor chat service and its socket share one kept object.
    GameObject& chat = GameObject::Create("ChatService");
    // The socket component is added and given its settings before the chat component beside it, so
    // it is already configured when ChatManager is attached.
    chat.AddComponent<Zelvo::Project::WebSocket::Scripts::Connection::WebSocketConnectionManager>()
        .ApplySettings(config);
    chat.AddComponent<Zelvo::Project::WebSocket::Scripts::Connection::ChatManager>().ApplySettings(config);
}

}  // namespace Expo::Scenes
