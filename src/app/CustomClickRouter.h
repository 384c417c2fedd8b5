// A tappable element that tells a double tap from every other tap.
#pragma once

#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Splash {

class CustomClickRouter : public Expo::Platform::UI::Selectable {
public:
    Expo::Platform::OwnedEvent<CustomClickRouter> OnClick;        // Any tap that is not a double tap.
    Expo::Platform::OwnedEvent<CustomClickRouter> OnDoubleClick;  // A tap with a click count of exactly 2.

    bool OnPointerClick(const Expo::Platform::UI::PointerEventData& data) override;
    std::string_view Kind() const override { return "ClickRouter"; }
};

}  // namespace Zelvo::Project::Scripts::Splash
