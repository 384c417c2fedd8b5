// Fetches the branding list once when the world opens (a service token first when none
// is held). Neither outcome does anything further: zones read the stored answer.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API {

class GetBrandingApiResponse;

class BrandingApiManager : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<GetBrandingApiResponse> getBrandingApiResponse;

    void GetBrandingApiData();

protected:
    void Start() override;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API
