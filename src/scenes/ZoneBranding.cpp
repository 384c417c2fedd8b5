/*
 * Sets up branding in two separate steps. AddBrandingServices creates the texture loader and the
 * request components and puts the loader and the branding info in the hub. BuildZoneBranding
 * creates a BrandingManager for one zone and gives it the materials of that zone's surfaces.
 */
#include "scenes/ZoneBranding.h"

#include <memory>

#include "app/LoadTexture.h"
#include "platform/log.h"
#include "platform/world3d.h"
#include "world/BrandingApiInfo.h"
#include "world/BrandingApiManager.h"
#include "world/BrandingManager.h"
#include "world/GetBrandingApiResponse.h"
#include "world/MultiplayerReferenceManager.h"

namespace Expo::Scenes {

using namespace Expo::Platform;
namespace Branding = Zelvo::Project::Scripts::Menu_Scene::Branding_API;
using Zelvo::Project::Scripts::Core::BrandingManager;
using Zelvo::Project::Scripts::Core::BrandingTarget;

void AddBrandingServices(GameObject& manager,
                         Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager& hub) {
    hub.loadTexture = &manager.AddComponent<Zelvo::Project::Scripts::Core::LoadTexture>();
    // The request parts share a child object: the API manager points to the response component,
    // which points to the info, and the hub holds that same info.
    GameObject& branding = GameObject::Create("BrandingApiManager", &manager);
    auto& info = branding.AddComponent<Branding::BrandingApiInfo>();
    auto& request = branding.AddComponent<Branding::GetBrandingApiResponse>();
    request.brandingApiInfo = &info;
    branding.AddComponent<Branding::BrandingApiManager>().getBrandingApiResponse = &request;
    hub.brandingInfo = &info;
}

namespace {

// Returns the very material the new renderer uses, so a picture set on it later shows on the
// surface. Each call makes its own material and texture, so dressing one surface leaves the others
// alone.
std::shared_ptr<Material> Surface(GameObject& parent, const std::string& name) {
    auto material = std::make_shared<Material>(name);
    auto picture = std::make_shared<Texture2D>(1, 1);
    picture->Fill(Color::White());
    picture->SetName(name + " default");
    material->SetMainTexture(std::move(picture));
    GameObject::Create(name, &parent).AddComponent<Renderer>().SetSharedMaterial(material);
    return material;
}

}  // namespace

void BuildZoneBranding(const std::string& target) {
    if (target.empty()) {
        return;
    }
    // Checked before anything is created, so an unknown name leaves no Branding object behind, and
    // the last else below can only mean ExhibitorGallery.
    if (target != "Exterior" && target != "TovanZone" && target != "ExhibitorGallery") {
        Log::Error("zone file: unknown branding target \"" + target + "\"");
        return;
    }
    GameObject& root = GameObject::Create("Branding");
    auto& manager = root.AddComponent<BrandingManager>();
    if (target == "Exterior") {
        manager.brandingTarget = BrandingTarget::Exterior;
        manager.bannerBrandingMat = Surface(root, "BannerBranding");
        manager.flagBrandingMat = Surface(root, "FlagBranding");
    } else if (target == "TovanZone") {
        manager.brandingTarget = BrandingTarget::TovanZone;
        manager.wallTextureMat = Surface(root, "WallTexture");
    } else {
        manager.brandingTarget = BrandingTarget::ExhibitorGallery;
        manager.brandingMat_1 = Surface(root, "BrandingBoard_1");
        manager.brandingMat_2 = Surface(root, "BrandingBoard_2");
        manager.redCarpetMat = Surface(root, "RedCarpet");
    }
}

}  // namespace Expo::Scenes
