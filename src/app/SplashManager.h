// The first scene: plays the intro clip and goes on to the version check 14 s after
// the scene starts, whatever the clip's length and whether it has played at all.
#pragma once

#include "platform/engine.h"
#include "platform/media.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {
class SwitchScene;
}

namespace Zelvo::Project::Scripts::Splash {

class CustomVideoController;

class SplashManager : public Expo::Platform::Component {
public:
    static constexpr double kSplashSeconds = 14.0;

    Expo::Platform::Ref<CustomVideoController> customVideoController;
    Expo::Platform::VideoClip videoClip;
    Expo::Platform::Ref<App_Version_Check_Scene::SwitchScene> switchScene;

protected:
    void Start() override;

private:
    void FinishedVideo();
};

}  // namespace Zelvo::Project::Scripts::Splash
