/*
 * Posts the app's Basic credentials to the token endpoint and stores the parsed answer in a
 * JwtTokenData. GetToken starts one coroutine per call and gives it that call's own callbacks,
 * while Holder decides where the answer goes. The credentials are read when the request is built,
 * so they must be set before GetToken is called.
 */
#include "account/GetJwtToken.h"

#include <utility>

#include "account/JwtTokenData.h"
#include "app/AllUrls.h"

namespace Zelvo::Project::Scripts::Auth_Scene::Jwt {

using Core::AllUrls;
using Core::BackendRequest;
using Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData;
using Zelvo::Assets::Project::Scripts::Auth_Scene::JWTTokensResponse;

void GetJwtToken::Awake() {
    _jwtTokenData = GetComponent<JwtTokenData>();
}

void GetJwtToken::Start() {
    // Looks again only if Awake found no holder on this object.
    if (!_jwtTokenData) {
        _jwtTokenData = GetComponent<JwtTokenData>();
    }
}

void GetJwtToken::GetToken(Core::Callback onSuccessCallback, Core::Callback onFailCallback) {
    // The fields take copies because the originals are moved into the coroutine below; moving them
    // here would leave the request with empty callbacks.
    _onSuccess = onSuccessCallback;
    _onFail = onFailCallback;
    StartCoroutine(GetJwTokenFromWebCo(std::move(onSuccessCallback), std::move(onFailCallback)));
}

JwtTokenData* GetJwtToken::Holder() const {
    if (JwtTokenData* own = _jwtTokenData.get()) {
        return own;
    }
    // The holder on this object removed itself as a duplicate: the token lives in the first one.
    return JwtTokenData::Instance();
}

Expo::Platform::Task GetJwtToken::GetJwTokenFromWebCo(Core::Callback onSuccess, Core::Callback onFail) {
    return Core::RunBackendCall<JWTTokensResponse>({
        .request = BackendRequest::Post(AllUrls::JWTTokenUrl)
                       .Authorization(Core::BasicAuthorization(auth_userName, auth_password))
                       .XRequestedWith()
                       .JsonContentType(),
        .store =
            [this](JWTTokensResponse response) {
                // The holder is resolved when the answer is stored, not when the request is sent.
                // If there is none, the token is dropped.
                if (JwtTokenData* holder = Holder()) {
                    holder->jwtTokenResponse = std::move(response);
                }
            },
        // Several lobby components may ask at once: each call hears its own answer, once.
        .callbacks = Core::Callbacks::PerCall(std::move(onSuccess), std::move(onFail)),
    });
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::Jwt
