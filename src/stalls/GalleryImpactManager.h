// The hall's own dressing when it starts: a floor texture drawn at random, and the zone
// banner texture of the current zone (the world hub's currentZoneSlug); another slug
// leaves the banner as it is.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lobby/ZoneButtonToggleManager.h"
#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

class GalleryImpactManager : public Expo::Platform::Component {
public:
    // The zones in the order of _brandingTextures (the zone toggles' slugs).
    static constexpr std::array<std::string_view, 7> kBrandingOrder{
        Menu_Scene::ZoneButtonToggleManager::mibSlug,
        Menu_Scene::ZoneButtonToggleManager::eGovernanceSlug,
        Menu_Scene::ZoneButtonToggleManager::eCommerceSlug,
        Menu_Scene::ZoneButtonToggleManager::startUpSlug,
        Menu_Scene::ZoneButtonToggleManager::bpoSlug,
        Menu_Scene::ZoneButtonToggleManager::specialSlug,
        Menu_Scene::ZoneButtonToggleManager::softwareSlug};

    std::vector<std::shared_ptr<Expo::Platform::Texture>> _floorTextures;
    std::vector<std::shared_ptr<Expo::Platform::Texture>> _brandingTextures;  // by the index below
    std::shared_ptr<Expo::Platform::Material> _floorMaterial;
    std::shared_ptr<Expo::Platform::Material> _barndingMaterial;

    // The zone's index into _brandingTextures; none for any other slug.
    static std::optional<std::size_t> BrandingIndex(std::string_view zoneSlug);

protected:
    void Start() override;
};

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery
