// The branding list request: GET with the service token; the parsed answer is stored
// in the BrandingApiInfo of the same object before its status is examined.
#pragma once

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API {

class BrandingApiInfo;

class GetBrandingApiResponse : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<BrandingApiInfo> brandingApiInfo;

    // Sends the request; each call reports to its own callbacks.
    void BrandingApiRequest(Core::Callback onSuccessCallback, Core::Callback onFailCallback);
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API
