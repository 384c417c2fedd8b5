// The busy indicator that request flows show and hide.
#pragma once

#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {

class UniversalLoadingCircleController : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::UIView> loadingUiView;

    void ShowLoadingCircle();  // Animated show.
    void HideLoadingCircle();  // Animated hide.
};

}  // namespace Zelvo::Project::Scripts::Core
