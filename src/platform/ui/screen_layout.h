// Where the UI model sits on the screen: the root canvases in drawing order, each
// element's rectangle in screen pixels (y up, origin at the lower-left corner), and
// the pointer hit test a desktop front end uses for taps.
//
// Drawing order: screen-space root canvases by sortingOrder (ties keep the order of
// UIRoots), each subtree depth first. The hit test walks that order backwards and takes
// the topmost visible Graphic with raycastTarget whose rectangle holds the point and
// whose groups block raycasts; the tap goes to the nearest Selectable on that object or
// above it (as a tap on a button's label reaches the button), through the same
// OnPointerClick that visitor scripts use.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine.h"
#include "platform/ui/elements.h"
#include "platform/ui/rect.h"

namespace Expo::Platform::UI {

struct ScreenRect {
    Vector2 min{0, 0};  // Lower-left corner, screen pixels.
    Vector2 max{0, 0};  // Upper-right corner.
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    Vector2 size() const { return max - min; }
};

std::vector<Canvas*> CanvasesInDrawOrder();         // Visible screen-space root canvases, bottom first.
ScreenRect ScreenRectOf(const GameObject& object);  // Rectangle of the object (or its nearest rect parent).
ScreenRect ChildRect(const ScreenRect& parent,
                     const RectTransform& child);  // Child's rectangle in a parent's.

// Visits the visible objects of a canvas depth first in drawing order: enter(object, rect)
// before its children, leave(object) after them.
void VisitCanvas(Canvas& canvas, const std::function<void(GameObject&, const ScreenRect&)>& enter,
                 const std::function<void(GameObject&)>& leave = {});
float DrawnOpacity(const GameObject& object);  // Group alpha times the fade of showing or hiding views above.

GameObject* RaycastAt(Vector2 point);     // Topmost object that catches a tap at a point, or null.
Selectable* SelectableAt(Vector2 point);  // The element that takes a tap there (interactable), or null.
bool TapAt(Vector2 point);  // Sends a tap there; false when nothing took it (a tap elsewhere deselects).

}  // namespace Expo::Platform::UI
