// The client's look: sizes, places and colours for UI objects that their scene builder
// left at the defaults (a 100 x 100 square at the parent's centre, white), so the
// screen shows a usable phone layout in the 1080 x 1920 reference units.
//
// - A view, or an object holding views (a stack of screens), fills its parent; a view,
//   a plain object directly under a canvas and an object holding views stack their
//   children from the top (views held are left out of the stack: they lie over it).
// - Other plain objects with children are rows: their children side by side.
// - Buttons, inputs, toggles and labels get a height and their colours; images keep
//   their size. A popup gets a sheet (an image) over the scene behind it.
// Objects are styled once (a Styled marker remembers it); rectangles or colours a
// builder set are kept. The look changes no names, states or the visible-UI dump.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Expo::Scenes::SceneLook {

// Stacks the active children of its object along one axis: vertically from the top
// (full width, each child keeping its height, the block centred), or horizontally
// (equal widths, full height).
class Stack : public Platform::UI::LayoutGroup {
public:
    bool vertical = true;
    bool skipViews = false;  // Views among the children are not stacked (they fill the object).
    float spacing = 24.f;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    float ContentHeight();  // Vertical: the children's heights, spacing and padding; row: the tallest child.

private:
    std::vector<Platform::UI::RectTransform*> Stacked();  // The active children this stack places.
};

// Marks an object the look has seen.
class Styled : public Platform::Component {};

void Apply(Platform::GameObject& root);  // Styles every object below root not styled yet.
void ApplyToCanvases();                  // Apply over every loaded root and the popups.

inline constexpr Platform::Color kButton{0.18f, 0.44f, 0.93f, 1.f};
inline constexpr Platform::Color kButtonText = Platform::Color::White();
inline constexpr Platform::Color kText{0.12f, 0.16f, 0.22f, 1.f};
inline constexpr Platform::Color kPlaceholder{0.6f, 0.63f, 0.69f, 1.f};
inline constexpr Platform::Color kPopupSheet{0.98f, 0.98f, 0.99f, 0.96f};

}  // namespace Expo::Scenes::SceneLook
