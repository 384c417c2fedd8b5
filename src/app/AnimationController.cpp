/*
 * Passes the walk flag to the animator, if one is set.
 */
#include "app/AnimationController.h"

namespace Zelvo::Project::Scripts::Core {

void AnimationController::Walk(bool walk) {
    if (auto* animator = characterAnimator.get()) {
        animator->SetBool("walk", walk);
    }
}

}  // namespace Zelvo::Project::Scripts::Core
