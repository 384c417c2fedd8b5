/*
 * Stores each branding answer and sets its flag before announcing it, so subscribers already read
 * the new data.
 */
#include "world/BrandingApiInfo.h"

#include <utility>

namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API {

void BrandingApiInfo::Store(BrandingApiResponse response) {
    brandingApiResponse = std::move(response);
    hasResponse = true;
    brandingArrived.Raise();
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API
