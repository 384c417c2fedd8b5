// Holds the last branding answer for the world's zones. A zone that starts before the
// answer is in waits for brandingArrived, so a slow answer still dresses it.
#pragma once

#include "platform/engine.h"
#include "world/BrandingApiResponse.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API {

class BrandingApiInfo : public Expo::Platform::Component {
public:
    BrandingApiResponse brandingApiResponse;
    bool hasResponse = false;  // state: an answer has been parsed into brandingApiResponse

    Expo::Platform::Event<> brandingArrived;  // raised after each parsed answer is stored

    void Store(BrandingApiResponse response);  // Keeps the answer, then raises brandingArrived.
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API
