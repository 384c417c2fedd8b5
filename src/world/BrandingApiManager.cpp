/*
 * Requests the branding list at start, once a service token is at hand; without a request
 * component it does nothing.
 */
#include "world/BrandingApiManager.h"

#include "account/JwtTokenData.h"
#include "platform/engine/guard.h"
#include "platform/log.h"
#include "world/GetBrandingApiResponse.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API {

using namespace Expo::Platform;
using Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData;

void BrandingApiManager::Start() {
    GetBrandingApiData();
}

void BrandingApiManager::GetBrandingApiData() {
    if (!getBrandingApiResponse) {
        getBrandingApiResponse = GetComponent<GetBrandingApiResponse>();
    }
    if (!getBrandingApiResponse) {
        return;
    }
    // The token may arrive after this component has gone, so WhileAlive guards the callback's use
    // of this. The Ref is tested again because the request component can disappear separately.
    auto request = WhileAlive(*this, [this] {
        if (getBrandingApiResponse) {
            getBrandingApiResponse->BrandingApiRequest({}, [] { Log::Info("Branding assets unavailable"); });
        }
    });
    JwtTokenData::ReuseOrFetch(std::move(request), [] { Log::Info("Branding assets unavailable"); });
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API
