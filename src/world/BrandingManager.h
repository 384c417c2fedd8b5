// Puts the backend's branding pictures on a zone's materials when the zone starts: the
// exterior's banner and flag, the memorial corner's wall, a hall's two boards and red
// carpet (the entries of the current zone slug). Before any answer is in it waits for
// one; an image that fails leaves its material as it was.
#pragma once

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Core {

enum class BrandingTarget { Exterior = 0, TovanZone = 1, ExhibitorGallery = 2 };

class BrandingManager : public Expo::Platform::Component {
public:
    BrandingTarget brandingTarget = BrandingTarget::Exterior;
    std::shared_ptr<Expo::Platform::Material> bannerBrandingMat;
    std::shared_ptr<Expo::Platform::Material> flagBrandingMat;
    std::shared_ptr<Expo::Platform::Material> wallTextureMat;
    std::shared_ptr<Expo::Platform::Material> brandingMat_1;
    std::shared_ptr<Expo::Platform::Material> brandingMat_2;
    std::shared_ptr<Expo::Platform::Material> redCarpetMat;

protected:
    void Start() override;

private:
    void ApplyBranding();
    void Load(const std::shared_ptr<Expo::Platform::Material>& material, const std::string& url);

    Expo::Platform::Subscription m_waitForAnswer;
};

}  // namespace Zelvo::Project::Scripts::Core
