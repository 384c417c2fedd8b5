// The hall's own dressing when it starts: a floor texture drawn at random, and the zone
// banner texture of the current zone (the world hub's currentZoneSlug); another slug
// leaves the banner as it is.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

class GalleryImpactManager : public Expo::Platform::Component {
public:
    static constexpr std::string_view madeInBangladesh = "made-in-bangladesh";
    static constexpr std::string_view eGovernance = "e-governance";
    static constexpr std::string_view eCommerce = "e-commerce";
    static constexpr std::string_view startUpZone = "start-up-zone";
    static constexpr std::string_view bpo = "bpo";
    static constexpr std::string_view special = "special";
    static constexpr std::string_view mobileSoftwareInnovation = "mobile-software-innovation";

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
