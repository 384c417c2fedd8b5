// Shows one image while its toggle is on and another while it is off.
#pragma once

#include "platform/ui.h"

namespace Zelvo::Project::Scripts {

class ToggleScript : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::GameObject> onStateImage;
    Expo::Platform::Ref<Expo::Platform::GameObject> offStateImage;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void Apply(bool isOn);

    Expo::Platform::Ref<Expo::Platform::UI::Toggle> m_toggle;
    Expo::Platform::Subscription m_changed;
};

}  // namespace Zelvo::Project::Scripts
