/*
 * Picks picture addresses out of the stored branding answer by the zone's target and hands each to
 * the shared texture loader with its material. Start either applies an answer already present or
 * subscribes for the next one. The answer, the zone slug and the loader are all reached through
 * the hub, which is looked up again at each step.
 */
#include "world/BrandingManager.h"

#include "app/LoadTexture.h"
#include "world/BrandingApiInfo.h"
#include "world/MultiplayerReferenceManager.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;
using Menu_Scene::Branding_API::BrandingApiInfo;
using Multiplayer::MultiplayerReferenceManager;

void BrandingManager::Start() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    BrandingApiInfo* info = hub != nullptr ? hub->brandingInfo.get() : nullptr;
    if (info == nullptr) {
        return;
    }
    // Checked first because brandingArrived is not raised again for an answer already stored;
    // subscribing alone would leave the zone waiting.
    if (info->hasResponse) {
        ApplyBranding();
        return;
    }
    // The answer may come after the zone: dress it then, once.
    m_waitForAnswer = info->brandingArrived.Subscribe([this] {
        m_waitForAnswer.Reset();
        ApplyBranding();
    });
}

void BrandingManager::ApplyBranding() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    BrandingApiInfo* info = hub != nullptr ? hub->brandingInfo.get() : nullptr;
    if (info == nullptr) {
        return;
    }
    const auto& data = info->brandingApiResponse.data;
    switch (brandingTarget) {
        case BrandingTarget::Exterior:
            Load(bannerBrandingMat, data.exterior.branding_image_1);
            Load(flagBrandingMat, data.exterior.branding_image_2);
            break;
        case BrandingTarget::TovanZone:
            Load(wallTextureMat, data.tovan_corner.branding_image_1);
            break;
        case BrandingTarget::ExhibitorGallery:
            // No early exit: if two entries carry the current slug, both are loaded in list order
            // onto the same materials. The hub needs no null test here, since info could only come
            // from it.
            for (const auto& zone : data.zones) {
                if (zone.slug == hub->currentZoneSlug) {
                    Load(brandingMat_1, zone.branding_image_1);
                    Load(brandingMat_2, zone.branding_image_2);
                    Load(redCarpetMat, zone.branding_image_3);
                }
            }
            break;
    }
}

void BrandingManager::Load(const std::shared_ptr<Material>& material, const std::string& url) {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    // No address, no download: the material keeps its own picture.
    if (material == nullptr || url.empty() || hub == nullptr || !hub->loadTexture) {
        return;
    }
    hub->loadTexture->LoadTextureInMat(material, url);
}

}  // namespace Zelvo::Project::Scripts::Core
