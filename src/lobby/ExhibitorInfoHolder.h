// Carries a zone or a searched exhibitor from the lobby into the world (and back).
// The first holder survives scene changes; a later one removes its own object.
#pragma once

#include <string>

#include "lobby/ExhibitorResponse.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class ExhibitorInfoHolder : public Expo::Platform::Component,
                            public Expo::Platform::Holder<ExhibitorInfoHolder> {
public:
    ExhibitorResponse exhibitorResponse;
    std::string exhibitorSlug;
    std::string categorySlug;
    std::string selectedStallName;
    std::string categorySlugForBaseScene;

protected:
    void Awake() override;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
