/*
 * Chains the service token request, the country request and the building of the list at start.
 * Each step begins in the success callback of the one before, so a failure ends the chain.
 */
#include "account/CountryCodeManager.h"

#include "account/CountryCode.h"
#include "account/GetCountryCode.h"
#include "account/JwtTokenData.h"
#include "app/BackendRequest.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

using namespace Expo::Platform;
using Zelvo::Assets::Project::Scripts::Auth_Scene::FetchServiceToken;

void CountryCodeManager::Start() {
    // Both are looked up before the first request, because the later steps use them and are
    // skipped where one is unset.
    _getCountryCode = GetComponent<GetCountryCode>();
    _countryCode = GetComponent<CountryCode>();
    // The callbacks capture a raw this and may arrive late, so WhileAlive ties them to the
    // component's lifetime.
    FetchServiceToken(WhileAlive(*this, [this] { GotJwtToken(); }),
                      WhileAlive(*this, [] { Log::Warning("Failed to get JWT Token"); }));
}

void CountryCodeManager::GotJwtToken() {
    if (GetCountryCode* request = _getCountryCode.get()) {
        request->GetCountryCodesFromAPI(WhileAlive(*this,
                                                   [this] {
                                                       if (_countryCode) {
                                                           _countryCode->InstantiateCountryItems();
                                                       }
                                                   }),
                                        [] {});
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene
