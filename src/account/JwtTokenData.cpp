/*
 * Keeps one service token for the app and gives callers two ways to get it: ReuseOrFetch accepts a
 * token already held, FetchServiceToken requests a new one regardless. Both end in FetchWith,
 * which passes the callbacks to the holder's GetJwtToken or reports failure when there is none.
 */
#include "account/JwtTokenData.h"

#include "account/GetJwtToken.h"
#include "platform/log.h"

namespace Zelvo::Assets::Project::Scripts::Auth_Scene {

using Zelvo::Project::Scripts::Auth_Scene::Jwt::GetJwtToken;
using Zelvo::Project::Scripts::Core::Callback;

namespace {

// Without a request onFail runs at once.
void FetchWith(GetJwtToken* request, Callback onFetched, Callback onFail) {
    if (request == nullptr) {
        if (onFail) {
            onFail();
        }
        return;
    }
    request->GetToken(std::move(onFetched), std::move(onFail));
}

}  // namespace

void JwtTokenData::Awake() {
    // A duplicate returns before the lookup, so its _getJwtToken stays empty.
    if (!Claim(*this, Expo::Platform::HolderLifetime::Process,
               Expo::Platform::OnDuplicate::RemoveComponent)) {
        return;
    }
    _getJwtToken = GetComponent<GetJwtToken>();
}

void JwtTokenData::Start() {
    if (!_getJwtToken) {
        _getJwtToken = GetComponent<GetJwtToken>();
    }
}

void JwtTokenData::ReuseOrFetch(Callback onReady, Callback onFail) {
    JwtTokenData* holder = Instance();
    if (holder != nullptr && holder->HasToken()) {
        if (onReady) {
            // Runs before ReuseOrFetch returns, so callers must be ready for onReady before they
            // make the call. Only the token's presence is tested, not its expires_in.
            onReady();
        }
        return;
    }
    GetJwtToken* request = nullptr;
    if (holder != nullptr) {
        // The stored reference can still be empty if Awake found no request component and Start
        // has not run yet, so the object is searched directly.
        request = holder->_getJwtToken ? holder->_getJwtToken.get() : holder->GetComponent<GetJwtToken>();
    }
    if (request == nullptr) {
        Expo::Platform::Log::Error("No service token holder; cannot fetch a token");
    }
    FetchWith(request, std::move(onReady), std::move(onFail));
}

void FetchServiceToken(Callback onFetched, Callback onFail) {
    JwtTokenData* holder = JwtTokenData::Instance();
    FetchWith(holder ? holder->_getJwtToken.get() : nullptr, std::move(onFetched), std::move(onFail));
}

}  // namespace Zelvo::Assets::Project::Scripts::Auth_Scene
