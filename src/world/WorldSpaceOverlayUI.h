// Labels drawn over the scene (name plates): each target graphic gets a copy of its
// material whose UI depth test is `desiredUIComparison` (8: always passes). A graphic's
// material is the one of the Renderer on its object; one copy is shared by every target
// of the same source material.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Core {

class WorldSpaceOverlayUI : public Expo::Platform::Component {
public:
    static constexpr const char* kShaderTestMode = "unity_GUIZTestMode";

    std::vector<Expo::Platform::Ref<Expo::Platform::UI::Graphic>>
        uiElementsToApplyTo;  // empty: every graphic below
    int desiredUIComparison = 8;
    std::map<const Expo::Platform::Material*, std::shared_ptr<Expo::Platform::Material>> materialMappings;

protected:
    void Start() override;
};

}  // namespace Zelvo::Project::Scripts::Core
