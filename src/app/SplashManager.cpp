/*
 * Start hands the clip to the video controller and sets a timer; when it fires, FinishedVideo asks
 * the scene switcher for the next scene.
 */
#include "app/SplashManager.h"

#include "app/SwitchScene.h"
#include "media/CustomVideoController.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Splash {

void SplashManager::Start() {
    if (CustomVideoController* video = customVideoController.get()) {
        video->PrepareForClip(videoClip);
    } else {
        Expo::Platform::Log::Warning("SplashManager: no video controller; the intro clip is not shown");
    }
    // Set outside the branch above, so a missing video controller does not keep the app on the
    // splash.
    Invoke(
        "FinishedVideo", [this] { FinishedVideo(); }, kSplashSeconds);
}

void SplashManager::FinishedVideo() {
    if (auto* target = switchScene.get()) {
        target->SwitchToScene("App Version Check Scene");
    } else {
        Expo::Platform::Log::Error("SplashManager: no SwitchScene; the app cannot leave the splash");
    }
}

}  // namespace Zelvo::Project::Scripts::Splash
