/*
 * Sets two material textures once, at Start: a random one for the floor and one looked up by zone
 * slug for the banner.
 */
#include "stalls/GalleryImpactManager.h"

#include <array>
#include <random>

#include "world/MultiplayerReferenceManager.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

std::optional<std::size_t> GalleryImpactManager::BrandingIndex(std::string_view zoneSlug) {
    const auto& order = kBrandingOrder;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == zoneSlug) {
            return i;
        }
    }
    return std::nullopt;
}

void GalleryImpactManager::Start() {
    // The empty test also protects the range below: size() - 1 would wrap to a huge number for no
    // textures.
    if (_floorMaterial && !_floorTextures.empty()) {
        static std::mt19937 generator{std::random_device{}()};
        std::uniform_int_distribution<std::size_t> pick(0, _floorTextures.size() - 1);
        _floorMaterial->SetMainTexture(_floorTextures[pick(generator)]);
    }
    auto* hub = Multiplayer::MultiplayerReferenceManager::Instance();
    const std::optional<std::size_t> index =
        hub != nullptr ? BrandingIndex(hub->currentZoneSlug) : std::nullopt;
    // Fewer textures than zones is allowed: with three set, index 5 changes nothing.
    if (_barndingMaterial && index && *index < _brandingTextures.size()) {
        _barndingMaterial->SetMainTexture(_brandingTextures[*index]);
    }
}

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery
