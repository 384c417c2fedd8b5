// The avatar's trigger handling: walking into a volume tagged "Exit", "randomgallery" or
// "next gallery" offers the matching view, and coming close to another visitor's avatar
// (into its proximity volume) shows the chat button on its name plate, hidden again on
// leaving. Only the local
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
    // The avatar is inside the proximity volume of that other avatar now.
    bool IsNear(const Expo::Platform::GameObject& avatar) const;

protected:
    void OnTriggerEnter(Expo::Platform::Collider& other) override;
    void OnTriggerExit(Expo::Platform::Collider& other) override;

private:
    bool IsLocalAvatar() const;
    std::vector<Expo::Platform::Ref<Expo::Platform::GameObject>> m_inside;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
