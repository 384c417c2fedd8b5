/*
 * Start picks the target graphics, gives them material copies with the changed depth test and logs
 * those that have no material to copy.
 */
#include "world/WorldSpaceOverlayUI.h"

#include <string>

#include "platform/log.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void WorldSpaceOverlayUI::Start() {
    std::vector<UI::Graphic*> targets;
    for (const Ref<UI::Graphic>& g : uiElementsToApplyTo) {
        if (UI::Graphic* graphic = g.get()) {
            targets.push_back(graphic);
        }
    }
    // This tests the configured list, not the collected targets: a list holding only null
    // references yields no targets and does not fall back to the children.
    if (uiElementsToApplyTo.empty()) {
        targets = gameObject().GetComponentsInChildren<UI::Graphic>(true);
    }
    for (UI::Graphic* target : targets) {
        auto* renderer = target->GetComponent<Renderer>();
        std::shared_ptr<Material> source = renderer != nullptr ? renderer->sharedMaterial() : nullptr;
        if (!source) {
            Log::Info("WorldSpaceOverlayUI: skipping target without material " + target->name() + "." +
                      std::string(target->Kind()));
            continue;
        }
        // A new source gets a null entry here, filled just below and reused by later targets.
        std::shared_ptr<Material>& copy = materialMappings[source.get()];
        if (!copy) {
            copy = std::make_shared<Material>(*source);
            copy->SetFloat(kShaderTestMode, static_cast<float>(desiredUIComparison));
        }
        renderer->SetSharedMaterial(copy);
    }
}

}  // namespace Zelvo::Project::Scripts::Core
