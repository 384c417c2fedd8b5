// Colours every label below its object while its toggle is on and gives each
// label its own colour back when the toggle goes off.
#pragma once

#include <vector>

#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {

struct TmpTexts {
    Expo::Platform::Color normalColor;
    Expo::Platform::Ref<Expo::Platform::UI::Text> text;
};

struct NormalTexts {
    Expo::Platform::Color normalColor;
    Expo::Platform::Ref<Expo::Platform::UI::Text> text;
};

class ChangeTextColorOnSelect : public Expo::Platform::Component {
public:
    Expo::Platform::Color selectedColor = Expo::Platform::Color::Black();
    std::vector<Expo::Platform::Ref<Expo::Platform::UI::Text>> tmpTextsToChangeColor;
    std::vector<Expo::Platform::Ref<Expo::Platform::UI::Text>> normalTextsToChangeColor;
    std::vector<TmpTexts> tmpTextsList;
    std::vector<NormalTexts> normalTextsList;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> toggle;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Apply(bool isOn);

    Expo::Platform::Subscription m_changed;
};

}  // namespace Zelvo::Project::Scripts::Core
