/*
 * Lays the UI out in screen coordinates and finds what a point touches. Canvases are collected
 * from the UI roots and sorted, then each tree is walked parent before child with rectangles
 * passed down, which matches drawing order. The raycast keeps the last match of that walk as the
 * topmost one; a tap climbs from there to a selectable and clicks it. Everything is computed from
 * the live tree on each call.
 */
#include "platform/ui/screen_layout.h"

#include <algorithm>

#include "platform/ui/dump.h"
#include "platform/ui/view.h"

namespace Expo::Platform::UI {

namespace {

// Takes the topmost enabled canvas of each branch. A world-space canvas is left out together with
// its subtree, while a disabled canvas is passed through, so an enabled one below it can still be
// collected.
void CollectCanvases(GameObject& object, std::vector<Canvas*>& out) {
    if (!object.activeInHierarchy()) {
        return;
    }
    if (Canvas* canvas = object.GetComponent<Canvas>(); canvas != nullptr && canvas->enabled()) {
        if (canvas->renderMode != RenderMode::WorldSpace) {
            out.push_back(canvas);
        }
        return;  // Nested canvases draw with their root.
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        CollectCanvases(*object.GetChild(i), out);
    }
}

// An object that is not visible cuts off its whole subtree and gets neither callback. Otherwise
// enter runs before the children and leave after them; leave may be empty, enter may not.
void Walk(GameObject& object, const ScreenRect& parent,
          const std::function<void(GameObject&, const ScreenRect&)>& enter,
          const std::function<void(GameObject&)>& leave) {
    if (!IsVisible(object)) {
        return;
    }
    ScreenRect rect = parent;
    const RectTransform* r = object.GetComponent<RectTransform>();
    // A canvas keeps the rectangle it was given, since VisitCanvas() has already computed the
    // starting one. Objects without a RectTransform hand their parent's rectangle on.
    if (r != nullptr && object.GetComponent<Canvas>() == nullptr) {
        rect = ChildRect(parent, *r);
    }
    enter(object, rect);
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        Walk(*object.GetChild(i), rect, enter, leave);
    }
    if (leave) {
        leave(object);
    }
}

ScreenRect FullScreen() {
    return {{0, 0}, {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}};
}

}  // namespace

std::vector<Canvas*> CanvasesInDrawOrder() {
    std::vector<Canvas*> canvases;
    for (GameObject* root : UIRoots()) {
        if (!root->IsDestroyed() && !root->IsDestroyPending()) {
            CollectCanvases(*root, canvases);
        }
    }
    // The sort must be stable: canvases with equal sortingOrder keep the order of their roots,
    // which decides who is on top.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

void VisitCanvas(Canvas& canvas, const std::function<void(GameObject&, const ScreenRect&)>& enter,
                 const std::function<void(GameObject&)>& leave) {
    Walk(canvas.gameObject(), ScreenRectOf(canvas.gameObject()), enter, leave);
}

float DrawnOpacity(const GameObject& object) {
    float alpha = EffectiveGroupState(object).alpha;
    // This climb goes to the top even where ignoreParentGroups ended the group climb. A group
    // alpha of 0.5 under a half-shown view gives 0.25.
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        if (const UIView* view = o->GetComponent<UIView>(); view != nullptr && view->enabled()) {
            alpha *= view->visibleAmount();
        }
    }
    return alpha;
}

// Local corners are relative to the parent's centre. For a parent spanning 0 to 1000, corners at
// -100 and 100 become 400 and 600.
ScreenRect ChildRect(const ScreenRect& parent, const RectTransform& child) {
    const Vector2 centre = (parent.min + parent.max) * 0.5f;
    return {centre + child.LocalMin(), centre + child.LocalMax()};
}

ScreenRect ScreenRectOf(const GameObject& object) {
    std::vector<const RectTransform*> chain;
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        if (o->GetComponent<Canvas>() != nullptr && o->GetComponent<Canvas>()->isRootCanvas()) {
            break;  // A root canvas covers the screen.
        }
        if (const RectTransform* r = o->GetComponent<RectTransform>()) {
            chain.push_back(r);
        }
    }
    ScreenRect rect = FullScreen();
    // The chain was gathered from child to ancestor, so it is applied in reverse: each rectangle
    // needs its parent's first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        rect = ChildRect(rect, **it);
    }
    return rect;
}

GameObject* RaycastAt(Vector2 point) {
    GameObject* hit = nullptr;
    const std::function<void(GameObject&, const ScreenRect&)> visit = [&](GameObject& object,
                                                                          const ScreenRect& rect) {
        if (!rect.Contains(point)) {
            // Ends the test for this object only. Its children are still visited, so a child
            // reaching outside its parent can be hit.
            return;
        }
        for (const Graphic* g : object.GetComponents<Graphic>()) {
            if (g->enabled() && g->raycastTarget && EffectiveGroupState(object).blocksRaycasts) {
                hit = &object;  // Later in drawing order is on top.
                return;
            }
        }
        // Selectables without a graphic of their own (toggles) still take taps.
        if (const Selectable* s = object.GetComponent<Selectable>();
            s != nullptr && s->enabled() && EffectiveGroupState(object).blocksRaycasts) {
            hit = &object;
        }
    };
    for (Canvas* canvas : CanvasesInDrawOrder()) {
        VisitCanvas(*canvas, visit);
    }
    return hit;
}

Selectable* SelectableAt(Vector2 point) {
    for (GameObject* o = RaycastAt(point); o != nullptr; o = o->parent()) {
        if (Selectable* s = o->GetComponent<Selectable>(); s != nullptr && s->enabled()) {
            // The nearest enabled selectable decides. If it is not interactable the result is
            // null, and the climb does not go on to one further up; disabled ones are passed over.
            return s->IsInteractable() ? s : nullptr;
        }
    }
    return nullptr;
}

bool TapAt(Vector2 point) {
    Selectable* selectable = SelectableAt(point);
    if (selectable == nullptr) {
        // A tap that finds no usable selectable clears the current selection, even if it landed on
        // a graphic.
        EventSystem::SetSelectedGameObject(nullptr);
        return false;
    }
    return selectable->OnPointerClick(PointerEventData{});
}

}  // namespace Expo::Platform::UI
