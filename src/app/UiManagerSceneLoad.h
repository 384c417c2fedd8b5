// The scene's loader view: a full-screen panel shown while a scene loads, a small
// busy circle, the scene-loader component and the progress texts.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {

class UiManagerSceneLoad : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::UIView> loaderUi;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> loadCircle;
    Expo::Platform::Ref<Expo::Platform::UI::SceneLoader> sceneLoader;
    Expo::Platform::Ref<Expo::Platform::UI::Image> progressbar;
    Expo::Platform::Ref<Expo::Platform::UI::Text> currentMbText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> totalMbText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> percentageText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> messageText;

    void Clear();        // Progress back to its start: 0, "0", "calculating", "loading", "0%".
    void ShowUiPanel();  // Shows the loader panel (animated).
    void HideUiPanel();  // Hides the busy circle at once, then the loader panel (animated).
};

}  // namespace Zelvo::Project::Scripts::Core
