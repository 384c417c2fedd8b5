/*
 * Fetches the branding list in a coroutine and hands the parsed answer to BrandingApiInfo, then
 * reports through the callbacks of that one call.
 */
#include "world/GetBrandingApiResponse.h"

#include <utility>

#include "app/AllUrls.h"
#include "world/BrandingApiInfo.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API {

using namespace Expo::Platform;

void GetBrandingApiResponse::BrandingApiRequest(Core::Callback onSuccessCallback,
                                                Core::Callback onFailCallback) {
    // Looked up once and then kept. If the object has none, the request is still sent with its
    // callbacks, but the answer is not stored.
    if (!brandingApiInfo) {
        brandingApiInfo = GetComponent<BrandingApiInfo>();
    }
    StartCoroutine(Core::RunBackendCall<BrandingApiResponse>({
        .request = Core::BackendRequest::Get(Core::AllUrls::BrandingAPIUrl).ServiceToken().XRequestedWith(),
        .store =
            [this](BrandingApiResponse r) {
                if (brandingApiInfo) {
                    brandingApiInfo->Store(std::move(r));
                }
            },
        .callbacks = Core::Callbacks::PerCall(std::move(onSuccessCallback), std::move(onFailCallback)),
    }));
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API
