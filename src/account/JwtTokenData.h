// Holder of the app's service token for the whole run (in memory only).
//
// The first JwtTokenData becomes Instance and its scene object is kept across scene
// loads; a later one removes itself (only the component), so the first holder and
// its token stay. Requests read the token when they are built:
// JwtTokenData::Instance()->jwtTokenResponse.data.access_token.
#pragma once

#include "account/JWTTokensResponse.h"
#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene::Jwt {
class GetJwtToken;
}

namespace Zelvo::Assets::Project::Scripts::Auth_Scene {

class JwtTokenData : public Expo::Platform::Component, public Expo::Platform::Holder<JwtTokenData> {
public:
    Expo::Platform::Ref<Zelvo::Project::Scripts::Auth_Scene::Jwt::GetJwtToken> _getJwtToken;
    JWTTokensResponse jwtTokenResponse;

    bool HasToken() const { return !jwtTokenResponse.data.access_token.empty(); }  // A token is present.

    // For callers that reuse a present token: continues at once when Instance holds a
    // token, otherwise fetches one and continues in the fetch's success callback. The
    // fetch is the holder's one request, so its callbacks follow the held rule: a later
    // fetch before the answer replaces this caller's pair. Without a holder (or its
    // request component) onFail runs at once. Callers that may be destroyed before the
    // answer wrap their callbacks in WhileAlive.
    static void ReuseOrFetch(Zelvo::Project::Scripts::Core::Callback onReady,
                             Zelvo::Project::Scripts::Core::Callback onFail);

protected:
    void Awake() override;
    void Start() override;
};

// Fetches a new service token through the holder's request (present or not), for
// callers that always want a fresh one. Without a holder or its request component onFail
// runs at once. Callers that may be destroyed before the answer wrap their callbacks in
// WhileAlive.
void FetchServiceToken(Zelvo::Project::Scripts::Core::Callback onFetched,
                       Zelvo::Project::Scripts::Core::Callback onFail);

}  // namespace Zelvo::Assets::Project::Scripts::Auth_Scene
