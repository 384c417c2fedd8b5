// The zone-navigation half of the avatar's trigger handling: walking into a volume tagged
// "Exit", "randomgallery" or "next gallery" offers the matching view. Only the local
// avatar reacts (one without network identity, or owned by this client), and only while
// enabled: the previous zone's avatar is disabled when the next zone is chosen.
#pragma once

#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Multiplayer {

class CharacterTriggerController : public Expo::Platform::Component {
public:
    static constexpr const char* kExitTag = "Exit";
    static constexpr const char* kRandomGalleryTag = "randomgallery";
    static constexpr const char* kNextGalleryTag = "next gallery";

    // The avatar is inside a trigger volume of this object name or tag now.
    bool IsInside(std::string_view nameOrTag) const;

protected:
    void OnTriggerEnter(Expo::Platform::Collider& other) override;
    void OnTriggerExit(Expo::Platform::Collider& other) override;

private:
    bool IsLocalAvatar() const;
    std::vector<Expo::Platform::Ref<Expo::Platform::GameObject>> m_inside;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
