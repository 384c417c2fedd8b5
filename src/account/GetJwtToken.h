// The request for a new service token, with the app's Basic credentials.
//
// Each call hears its own answer once, also when several are on their way (the
// lobby's components may ask together); the latest pair is kept on the component
// too. The parsed answer replaces the holder's jwtTokenResponse even when it is a
// rejection (800300); a transport failure or invalid JSON leaves the held token as
// it was.
#pragma once

#include <string>

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Assets::Project::Scripts::Auth_Scene {
class JwtTokenData;
}

namespace Zelvo::Project::Scripts::Auth_Scene::Jwt {

class GetJwtToken : public Expo::Platform::Component {
public:
    // The Basic credentials, from the deployment settings (secrets: never log them).
    std::string auth_userName;
    std::string auth_password;

    // Fetches a new token; exactly one callback runs later. This component outlives every
    // scene, so a caller that may be gone by then wraps its callbacks in WhileAlive.
    void GetToken(Core::Callback onSuccessCallback, Core::Callback onFailCallback);

protected:
    void Awake() override;
    void Start() override;

private:
    Expo::Platform::Task GetJwTokenFromWebCo(Core::Callback onSuccess, Core::Callback onFail);
    Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData* Holder() const;

    Core::Callback _onSuccess;  // The latest call's pair; each request reports to its own.
    Core::Callback _onFail;
    Expo::Platform::Ref<Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData> _jwtTokenData;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::Jwt
