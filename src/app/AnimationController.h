// The avatar's walk animation switch.
#pragma once

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Core {

class AnimationController : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::Animator> characterAnimator;
    Expo::Platform::Ref<Expo::Platform::CharacterController> characterController;

    void Walk(bool walk);  // Sets the animator's "walk" parameter.
};

}  // namespace Zelvo::Project::Scripts::Core
